#include "driving/friendly_missile.h"

#include "course/course.h"
#include "course/halo_effect.h"
#include "course/layer_tags.h"
#include "driving/car.h"
#include "driving/course_area.h"
#include "driving/driving_sound.h"
#include "platform/game_clock.h"
#include "platform/layers.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"

namespace dg::driving {

namespace {
constexpr Color kWhite{1, 1, 1, 1};

void Halo(const Node& at, float radius) {
    HaloEffect::Create(at.WorldPosition().xy(), kWhite, radius, true);
}
}  // namespace

void FriendlyMissile::OnStart() {
    _body = Ref<RigidBody>(node().GetBehaviour<RigidBody>());
    // Waiting on the course it lies on the ground; our "Default" layer is drawn below the terrain.
    if (sprite) sprite->SetSortingLayer("OverTerrain");
}

void FriendlyMissile::Fire() {
    if (_fired) return;
    PlayInteractionSound();
    if (particles) particles->Play();
    _fired = true;
    _fireAt = GameClock::Time();
    node().layer = Layers::Get(LayerTags::FRIENDLY_PROJECTILE_ARMED);
    // The physics layer changed: let the colliders be filtered anew.
    std::vector<Collider*> colliders;
    node().GetBehavioursInChildren(colliders, true);
    for (Collider* c : colliders) c->Refresh();
    if (sprite) sprite->SetSortingLayer("OverParticle");
    Halo(node(), HaloEffect::PLEASANT_RADIUS);
}

void FriendlyMissile::OnTriggerEnter(Collider& other) {
    if (_dead) return;
    if (other.node().GetBehaviourInParent<Car>()) {
        Fire();
        return;
    }
    _dead = true;
    PlayExplosionSound();
    Halo(node(), HaloEffect::PLEASANT_RADIUS);
    Halo(node(), 10);
    Halo(node(), 40);
    if (Course* course = Course::Current()) course->HitBoss();
    node().Destroy();
}

void FriendlyMissile::OnFrame() {
    RigidBody* body = _body.get();
    if (!_fired || !body || !body->isAlive()) return;
    body->SetVelocity(Vec2{0, 1} * ((GameClock::Time() - _fireAt) * SPEED));
    // One that misses the boss flies off the course; nothing should outlive the run.
    if (!InsideCourseArea(node().WorldPosition().xy())) node().Destroy();
}

}  // namespace dg::driving
