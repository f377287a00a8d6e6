/*
 * Grows a faint black circle at a touched pixel while fading it out, then destroys its own node.
 * The template wires the image to the behaviour, Create places an instance under the parent, and
 * OnFrame feeds Apply the elapsed share of DURATION.
 */
#include "presentation/button_effect.h"

#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "services/assets.h"

namespace dg {

Template ButtonEffect::Template_() {
    return Template{"ButtonEffect", [](Node& root) {
                        auto* rt = root.AddBehaviour<RectTransform>();
                        rt->sizeDelta = {BASE_SIZE, BASE_SIZE};
                        auto* image = root.AddBehaviour<Image>("circle", Color{0, 0, 0, 0});
                        // The ripple lies over the button, so it must not take touches itself.
                        image->raycastTarget = false;
                        root.AddBehaviour<ButtonEffect>()->image = image;
                    }};
}

ButtonEffect* ButtonEffect::Create(Node& parent, Vec2 position) {
    if (!Assets::assets || !Assets::assets->buttonEffect) return nullptr;
    Node* n = parent.scene().Instantiate(Assets::assets->buttonEffect, &parent);
    // The layout pass places rect transforms from their anchored position,
    // so the pixel is turned into an offset from the parent's centre.
    if (auto* rt = n->GetBehaviour<RectTransform>()) {
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->anchoredPosition = ScreenToLocal(parent, position) - NodeRect(parent).center();
    } else {
        n->SetWorldPosition(Vec3(position, 0));
    }
    return n->GetBehaviour<ButtonEffect>();
}

void ButtonEffect::OnStart() {
    _startAt = GameClock::Time();
    // Starts at scale 0, so the circle is not seen at its template size before the first frame
    // tick.
    Apply(0);
}

void ButtonEffect::Apply(float t) {
    if (image) image->color = Color{0, 0, 0, (1 - t) * 0.15f};
    // With the base size of 24, the circle is 96 units wide at t = 0.5 and 192 at t = 1.
    node().localScale = {8 * t, 8 * t, 1};
}

void ButtonEffect::OnFrame() {
    float t = (GameClock::Time() - _startAt) / DURATION;
    Apply(t);
    if (t > 1) node().Destroy();
}

}  // namespace dg
