/*
 * Turns a node between two angles by copying a ValueAnimator's value into its rotation. The
 * animator is made on first use, so ShowUp and ShowDown also work before OnStart.
 */
#include "presentation/rotating_arrow.h"

#include "platform/node.h"
#include "presentation/value_animator.h"

namespace dg {

void RotatingArrow::Initialize() {
    if (_animator) return;
    _animator = ValueAnimator::Create(node());
    _animator->Set(DOWN);
}

void RotatingArrow::ShowUp() {
    Initialize();
    _animator->To(UP, DURATION, true);
}

void RotatingArrow::ShowDown() {
    Initialize();
    _animator->To(DOWN, DURATION, true);
}

void RotatingArrow::OnFrame() {
    if (_animator && _animator->isAnimating) node().localRotation = _animator->value;
}

}  // namespace dg
