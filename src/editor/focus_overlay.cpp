#include "editor/focus_overlay.h"

#include <cmath>

#include "editor/focus_overlay_ring.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/value_animator.h"
#include "services/assets.h"

namespace dg {

namespace {
// The quad is far larger than any view it darkens, so its edges never show.
constexpr float QUAD = 600;
// World radius of the opening's petal tips at "_Scale" 1: the car and a
// little road around it.
constexpr float OPENING = 2.6f;
// Each fainter child is a larger copy, so its opening is wider: the dark
// deepens in steps away from the car. A half-petal turn interleaves them.
constexpr int CHILD_COUNT = 4;
constexpr float CHILD_GROWTH = 0.5f;
constexpr float CHILD_TURN = 36;

void BuildFocusOverlay(Node& root) {
    auto material = std::make_shared<Material>("focus");
    // In units of half the quad's side, as the shader measures.
    material->SetFloat("_Opening", OPENING / (QUAD / 2));
    material->SetFloat("_Scale", 0);
    auto* overlay = root.AddBehaviour<FocusOverlay>();
    auto sprite = [&](Node& n, float size) {
        auto* s = n.AddBehaviour<SpriteRenderer>();
        s->SetSprite("focus_overlay");
        s->SetSortingLayer("Foreground");
        s->size = {size, size};
        s->color = Color{0, 0, 0, 0};
        s->material = material;
        return s;
    };
    overlay->sprite = sprite(root, QUAD);
    for (int k = 1; k <= CHILD_COUNT; ++k) {
        Node* child = root.CreateChild("Layer" + std::to_string(k));
        child->localRotation = CHILD_TURN * k;
        overlay->children.push_back(sprite(*child, QUAD * (1 + CHILD_GROWTH * k)));
    }
}
}  // namespace

void FocusOverlay::Initialize() {
    if (_growMaterial) return;
    std::shared_ptr<Material> shared = sprite ? sprite->material : nullptr;
    _growMaterial = shared ? shared->Copy() : std::make_shared<Material>("focus");
    if (sprite) sprite->material = _growMaterial;
    for (SpriteRenderer* child : children) child->material = _growMaterial;
    _sizeAnimator = ValueAnimator::Create(node());
    _alphaAnimator = ValueAnimator::Create(node());
    SetSize(0);
    SetAlpha(0);
    node().SetWorldRotation(ANGLE);
}

void FocusOverlay::SetSize(float t) {
    if (_growMaterial) _growMaterial->SetFloat("_Scale", t);
}

void FocusOverlay::SetAlpha(float alpha) {
    if (!sprite) return;
    sprite->color = sprite->color.WithAlpha(alpha);
    float n = static_cast<float>(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        float k = static_cast<float>(i + 1);
        children[i]->color = sprite->color.WithAlpha((1 - k / n) * alpha);
    }
}

void FocusOverlay::Focus(Vec2 position, float delay, bool fail) {
    Initialize();
    node().SetWorldPosition({position.x, position.y, DEPTH});
    node().SetWorldRotation(ANGLE);
    _sizeAnimator->To(1, FOCUS_TIME, true, delay);
    _alphaAnimator->To(FOCUS_ALPHA, FOCUS_TIME, true, delay);
    if (sprite) sprite->color = Color{0, 0, 0, sprite->color.a};
    _fail = fail;
    _startAt = GameClock::TimePrecise() + delay;
    for (SpriteRenderer* child : children) child->node().SetActive(!fail);
}

void FocusOverlay::Cover() {
    Initialize();
    _sizeAnimator->To(COVER_SCALE, COVER_TIME, true);
    _alphaAnimator->To(1, COVER_TIME, true);
}

void FocusOverlay::Hide() {
    Initialize();
    _sizeAnimator->To(0, COVER_TIME, true);
    _alphaAnimator->To(0, COVER_TIME, true);
}

void FocusOverlay::OnFrame() {
    if (_sizeAnimator && _sizeAnimator->isAnimating) SetSize(_sizeAnimator->value);
    if (_alphaAnimator && _alphaAnimator->isAnimating) SetAlpha(_alphaAnimator->value);
    if (!_fail) {
        // Whole turns dropped, so the angle stays precise however long it spins.
        double turned = std::fmod((GameClock::TimePrecise() - _startAt) * SPIN_SPEED, 360.0);
        node().SetWorldRotation(ANGLE + static_cast<float>(turned));
    }
}

Template FocusOverlay::Template_() {
    return {"FocusOverlay", BuildFocusOverlay};
}

void RegisterCameraTemplates(Assets& assets) {
    assets.focusOverlay = FocusOverlay::Template_();
    assets.focusOverlayRing = FocusOverlayRing::Template_();
}

}  // namespace dg
