/*
 * Spawns rings that grow, fade and remove themselves. CreateMultiple is the timed loop that calls
 * Create for each ring; from then on a ring runs alone, its animator going towards 1 while OnFrame
 * turns that value into opacity and scale.
 */
#include "editor/focus_overlay_ring.h"

#include <algorithm>
#include <cmath>

#include "platform/node.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"
#include "presentation/value_animator.h"
#include "services/assets.h"

namespace dg {

namespace {
void BuildRing(Node& root) {
    auto* ring = root.AddBehaviour<FocusOverlayRing>();
    ring->sprite = root.AddBehaviour<SpriteRenderer>();
    ring->sprite->SetSprite("focus_ring");
    ring->sprite->SetSortingLayer("Foreground");
    ring->sprite->order = 1;
}
}  // namespace

Template FocusOverlayRing::Template_() {
    return {"FocusOverlayRing", BuildRing};
}

FocusOverlayRing* FocusOverlayRing::Create(Vec2 position, float eulerAngle, bool fail) {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    // Without a registered template the ring is built from this class's own, so it doesn't depend
    // on the asset table being filled.
    const Template* tmpl = Assets::assets && Assets::assets->focusOverlayRing
                               ? &Assets::assets->focusOverlayRing
                               : nullptr;
    Node* n = scene->Instantiate(tmpl ? *tmpl : Template_());
    auto* ring = n->GetBehaviour<FocusOverlayRing>();
    if (!ring) {
        n->Destroy();
        return nullptr;
    }
    n->SetWorldPosition({position.x, position.y, DEPTH});
    n->SetWorldRotation(eulerAngle + ANGLE);
    ring->_color = fail ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
    ring->_alpha = ALPHA;
    return ring;
}

Routine FocusOverlayRing::CreateMultiple(Vec2 position, float delay, bool fail) {
    co_await Seconds(delay);
    int burst = fail ? 1 : BURST_RINGS;
    for (int i = 0; i < burst; ++i) {
        // The first ring comes right after the delay; on success the fifth follows 0.4 seconds
        // later, turned 20 degrees further.
        if (i > 0) co_await Seconds(BURST_GAP);
        Create(position, BURST_TURN * static_cast<float>(i), fail);
    }
    for (int k = 0;; ++k) {
        co_await Seconds(REPEAT_GAP);
        // Whole turns are dropped: at k = 8 the 400 degrees become 40.
        float angle = fail ? 0 : static_cast<float>(std::fmod(REPEAT_TURN * k, 360.0));
        Create(position, angle, fail);
    }
}

void FocusOverlayRing::OnStart() {
    if (!_animator) _animator = ValueAnimator::Create(node());
    _animator->To(1, GROW_TIME, true);
    // Starts at nothing, so the ring isn't seen at the node's own scale before OnFrame first sizes
    // it.
    node().localScale = {0, 0, 1};
}

void FocusOverlayRing::OnFrame() {
    // The end of the animation is what ends the ring's life; one without an animator goes at its
    // first frame.
    if (!_animator || !_animator->isAnimating) {
        node().Destroy();
        return;
    }
    // Halfway, at 0.5, the opacity is 0.6 * 0.25 = 0.15 and the scale 7.65.
    float v = _animator->value;
    // Past two thirds of its growth the ring is gone, not negatively opaque.
    float alpha = std::max(0.0f, _alpha * (1 - FADE * v));
    if (sprite) sprite->color = _color.WithAlpha(alpha);
    float scale = START_SCALE + GROWTH * v;
    node().localScale = {scale, scale, 1};
}

}  // namespace dg
