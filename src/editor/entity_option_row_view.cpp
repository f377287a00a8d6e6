/*
 * Slides a palette row between its laid-out height and a slot below it; the animator holds the
 * moving height and OnFrame copies it to the rect.
 */
#include "editor/entity_option_row_view.h"

#include "platform/node.h"
#include "platform/ui/rect_transform.h"
#include "presentation/value_animator.h"

namespace dg {

void EntityOptionRowView::Initialize() {
    if (_positionAnimator) return;
    if (!rect) rect = node().GetBehaviour<RectTransform>();
    _positionAnimator = ValueAnimator::Create(node());
    // Read once, before the first move, since later the rect may hold a slot's height instead.
    _baseY = rect->anchoredPosition.y;
}

void EntityOptionRowView::MoveToMain() {
    MoveTo(_baseY);
    // Drawn last, so it covers the rows sliding behind it.
    node().SetAsLastSibling();
}

void EntityOptionRowView::MoveToOption(int rank) {
    // Rank 0 lands 130 below the base height, rank 1 255 below.
    MoveTo(_baseY - (rank * ROW_HEIGHT + ROW_HEIGHT) - GAP);
}

void EntityOptionRowView::MoveTo(float y) {
    Initialize();
    if (_firstMove) {
        // The palette opens already arranged.
        _firstMove = false;
        rect->anchoredPosition.y = y;
        _positionAnimator->Set(y);
        return;
    }
    _positionAnimator->To(y, MOVE_TIME, true);
}

void EntityOptionRowView::OnFrame() {
    if (_positionAnimator && _positionAnimator->isAnimating)
        rect->anchoredPosition.y = _positionAnimator->value;
}

}  // namespace dg
