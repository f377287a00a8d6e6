#include "course/halo_effect.h"

#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"

namespace dg {

HaloEffect* HaloEffect::Create(Node* parent, Vec3 worldPosition, Color color, float radius,
                               bool outward) {
    Scene* scene = parent ? &parent->scene() : Scene::Current();
    if (!scene) return nullptr;
    Node* n = scene->CreateNode("Halo", parent);
    n->SetWorldPosition(worldPosition);
    auto* h = n->AddBehaviour<HaloEffect>();
    h->_sprite = n->AddBehaviour<SpriteRenderer>();
    h->_sprite->SetSprite("ring");
    h->_sprite->SetSortingLayer("Particle");
    h->_color = color;
    h->_radius = radius;
    h->_outward = outward;
    h->_startAt = GameClock::TimePrecise();
    h->OnFrame();
    return h;
}

void HaloEffect::OnFrame() {
    float t = static_cast<float>((GameClock::TimePrecise() - _startAt) / DURATION);
    if (t >= 1) {
        node().Destroy();
        return;
    }
    float grow = _outward ? t : 1 - t;
    float d = 2 * _radius * (0.2f + 0.8f * grow);
    _sprite->size = {d, d};
    _sprite->color = _color.WithAlpha(_color.a * (1 - t));
}

}  // namespace dg
