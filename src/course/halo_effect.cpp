/*
 * Spawns a ring sprite and animates it against the game clock until it destroys its own node.
 * Create instantiates a template and stores colour, radius and direction on the behaviour; OnStart
 * notes the time, and OnFrame turns the elapsed share of DURATION into alpha and scale.
 */
#include "course/halo_effect.h"

#include <algorithm>

#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"
#include "services/assets.h"

namespace dg {

Template HaloEffect::Template_() {
    return {"Halo", [](Node& root) {
                auto* ring = root.AddBehaviour<SpriteRenderer>();
                ring->SetSprite("ring");
                ring->size = {1, 1};
                ring->SetSortingLayer("Particle");
                root.AddBehaviour<HaloEffect>()->sprite = ring;
            }};
}

HaloEffect* HaloEffect::Create(Vec2 position, Color color, float radius, bool outward,
                               Node* parent) {
    // Without a parent the current scene is used; when there is none either, the caller gets null.
    Scene* scene = parent ? &parent->scene() : Scene::Current();
    if (!scene) return nullptr;
    static const Template plain = Template_();
    const Template& tmpl = Assets::assets && Assets::assets->halo ? Assets::assets->halo : plain;
    Node* n = scene->Instantiate(tmpl, parent);
    n->SetWorldPosition(Vec3(position, DEPTH));
    // Nothing shows before its first tick sizes it.
    n->localScale = {0, 0, 0};
    auto* h = n->GetBehaviour<HaloEffect>();
    // The node already exists at this point, so a template lacking the behaviour has it removed
    // again.
    if (!h) {
        n->Destroy();
        return nullptr;
    }
    h->_color = color;
    h->_radius = radius;
    h->_outward = outward;
    return h;
}

HaloEffect* HaloEffect::Create(Node* parent, Vec3 worldPosition, Color color, float radius,
                               bool outward) {
    return Create(worldPosition.xy(), color, radius, outward, parent);
}

void HaloEffect::OnStart() {
    _startAt = GameClock::TimePrecise();
}

void HaloEffect::OnFrame() {
    float p = static_cast<float>((GameClock::TimePrecise() - _startAt) / DURATION);
    // Fully opaque for the first third, then fading out.
    if (sprite) sprite->color = _color.WithAlpha(std::clamp(1.5f - 1.5f * p, 0.0f, 1.0f));
    // With a radius of 20 and p at 0.25, the scale is 5 outward and 15 inward.
    float s = _radius * (_outward ? p : 1 - p);
    node().localScale = {s, s, s};
    if (p > 1) node().Destroy();
}

}  // namespace dg
