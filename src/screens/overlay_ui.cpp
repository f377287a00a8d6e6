/*
 * Covers the screen with a turning overlay and takes it away again, through coroutines the caller
 * can await. Cover creates the shared instance when there is none, and Hide works on that same
 * one. Both start the size and alpha animators and bring the node to the front, while OnFrame
 * passes the size to the material and turns the node. The _hiding flag settles which of an
 * overlapping Cover and Hide wins.
 */
#include "screens/overlay_ui.h"

#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/easing.h"
#include "presentation/material_image.h"
#include "presentation/value_animator.h"
#include "services/assets.h"

namespace dg {

namespace {

Routine WaitSeconds(float s) {
    co_await Seconds(s);
}
}  // namespace

namespace {
// Keeps the cover a square as wide as the screen's diagonal, so that it
// still fills the screen while it turns.
class CoverSquare : public Behaviour {
  public:
    CoverSquare() { _hooks = kLateHook; }
    void OnStart() override { Fit(); }
    // Fitted again every late frame, so the square follows a canvas that changes size.
    void OnLateFrame() override { Fit(); }
    void Fit() {
        auto* rt = node().GetBehaviour<RectTransform>();
        const Canvas* canvas = node().GetBehaviourInParent<Canvas>();
        if (!rt || !canvas) return;
        // A square as wide as the diagonal contains the circle through the screen's corners, so it
        // covers them at any angle. A 1920 by 1080 canvas gives about 2203 + 8 = 2211.
        float side = canvas->size().Length() + 8;
        rt->sizeDelta = {side, side};
    }
};

// Turns the waiting dots clockwise, against the cover's own slow turn.
class SpinnerSpin : public Behaviour {
  public:
    static constexpr float SPEED = -360;  // degrees per second, clockwise
    SpinnerSpin() { _hooks = kFrameHook; }
    void OnFrame() override { node().localRotation += SPEED * GameClock::DeltaTime(); }
};

constexpr Color COVER_COLOR = Color::Hex(0x2E3350);
}  // namespace

Template OverlayUI::Template_() {
    return Template{"OverlayUI", [](Node& root) {
                        auto* rt = root.AddBehaviour<RectTransform>();
                        // Only a starting size; CoverSquare replaces it once it finds the canvas.
                        rt->sizeDelta = {4000, 4000};
                        auto* image = root.AddBehaviour<MaterialImage>();
                        image->color = COVER_COLOR;
                        image->material = std::make_shared<Material>("overlay");
                        root.AddBehaviour<CoverSquare>();
                        root.AddBehaviour<OverlayUI>();
                        Image* spinner = UI::CreateImage(root, "spinner", "spinner",
                                                         Color::Hex(0xFFFFFF), {}, {120, 120});
                        spinner->raycastTarget = false;
                        spinner->node().AddBehaviour<SpinnerSpin>();
                        spinner->node().SetActive(false);
                    }};
}

void OverlayUI::Initialize() {
    // A private copy, so the template's material is never changed.
    if (auto* image = node().GetBehaviour<MaterialImage>()) {
        _material =
            image->material ? image->material->Copy() : std::make_shared<Material>("overlay");
        image->material = _material;
    } else {
        _material = std::make_shared<Material>("overlay");
    }
    _sizeAnimator = ValueAnimator::Create(node());
    _alphaAnimator = ValueAnimator::Create(node());
    spinner = node().FindChild("spinner");
    SetSize(0);
}

void OverlayUI::SetSize(float t) {
    if (_material) _material->SetFloat("_Scale", Easing::Exponential::In(t) * 300);
}

float OverlayUI::coverLevel() const {
    return _alphaAnimator ? _alphaAnimator->value : 0;
}

Routine OverlayUI::Cover() {
    if (!instance) {
        instance = Assets::CreateUI<OverlayUI>(Assets::assets->overlayUI);
        if (!instance) co_return;
        // Called here because the animators it creates are needed a few lines below.
        instance->Initialize();
    }
    OverlayUI* o = instance;
    o->node().SetActive(true);
    o->node().SetAsLastSibling();
    // A level of 0.6, left by a Hide under way, still waits the full DURATION; only a level of 1
    // skips the wait.
    float levelBefore = o->_alphaAnimator->value;
    o->_sizeAnimator->To(1, DURATION, true);
    o->_alphaAnimator->To(1, DURATION, true);
    o->_startAt = GameClock::Time();
    // Stops a Hide that is still waiting from switching the node off.
    o->_hiding = false;
    if (o->spinner) o->spinner->SetActive(false);
    // Covering an already covered display costs nothing.
    if (levelBefore < 1) co_await WaitSeconds(DURATION);
}

Routine OverlayUI::Hide() {
    if (!instance) co_return;
    OverlayUI* o = instance;
    o->_sizeAnimator->To(0, DURATION, true);
    o->_alphaAnimator->To(0, DURATION, true);
    o->_hiding = true;
    o->node().SetAsLastSibling();
    // The overlay may be destroyed during the wait. OnDestroy then clears instance, so the
    // comparison below has to come before o is used.
    co_await Seconds(DURATION);
    // A cover that began during the wait keeps the overlay up.
    if (instance == o && o->_hiding) o->node().SetActive(false);
}

void OverlayUI::OnFrame() {
    node().SetAsLastSibling();
    if (_sizeAnimator && _sizeAnimator->isAnimating) SetSize(_sizeAnimator->value);
    // The spinner appears only when a cover has lasted more than 6 seconds, counted from the
    // latest Cover call.
    if (spinner) spinner->SetActive(GameClock::Time() - _startAt > 6 && !_hiding);
    node().localRotation = (GameClock::Time() - _startAt) * 50;
}

void OverlayUI::OnDestroy() {
    // An object that is not the shared instance must leave the pointer alone.
    if (instance == this) instance = nullptr;
}

}  // namespace dg
