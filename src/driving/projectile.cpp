/*
 * Ends shots and steers missiles. Meeting the car leaves the shot unspent, whether or not the car
 * loses; another collider spends it, strips its physics and starts its disappearance.
 */
#include "driving/projectile.h"

#include <algorithm>
#include <cmath>

#include "driving/car.h"
#include "driving/course_area.h"
#include "driving/key.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace dg::driving {

void Projectile::OnFrame() {
    if (!InsideCourseArea(node().WorldPosition().xy())) node().Destroy();
}

void Projectile::OnCollisionBegin(const Collision& collision) {
    // Once spent, a shot can no longer harm the car.
    if (_spent || !collision.collider) return;
    if (Car* car = collision.collider->node().GetBehaviourInParent<Car>()) {
        if (!car->Invulnerable())
            car->Lose(node().GetBehaviour<Missile>() ? LossCause::Missile : LossCause::Bullet);
        return;
    }
    _spent = true;
    if (auto* c = node().GetBehaviour<Collider>()) node().RemoveBehaviour(c);
    if (auto* b = node().GetBehaviour<RigidBody>()) {
        b->SetVelocity({0, 0});
        node().RemoveBehaviour(b);
    }
    Key::Disappear(*this, 0.6f);
}

void Missile::OnStart() {
    _rigid = Ref<RigidBody>(node().GetBehaviour<RigidBody>());
}

void Missile::OnPhysics() {
    Car* car = _fetcher.Get();
    RigidBody* body = _rigid.get();
    // A spent missile has lost its body, which ends the steering.
    if (!car || !body || !body->isAlive()) return;
    const Vec2 v = body->velocity();
    const Vec2 t = (car->node().WorldPosition().xy() - node().WorldPosition().xy()).Normalized();
    const float speed = v.Length();
    if (speed <= 0 || t.SqrLength() == 0) return;
    float cosine = std::clamp(Dot(v / speed, t), -1.0f, 1.0f);
    float alpha = std::acos(cosine) * kRad2Deg;
    // 50 * 0.9 is 45 degrees per second, so a step of 0.02 s would turn it 0.9 degrees.
    float step = GameClock::FixedDeltaTime() * 0.9f * ROTATION_SPEED;
    // The dot product with v's left-hand normal is positive when the car lies to the left;
    // otherwise the turn is negative.
    if (!(Dot(Vec2{-v.y, v.x}, t) > 0)) step = -step;
    // Closer than one step, it takes the car's direction exactly instead of swinging past it.
    Vec2 turned = alpha < std::fabs(step) ? t * speed : Rotate(v, step);
    body->SetVelocity(turned);
    node().SetWorldRotation(std::atan2(turned.y, turned.x) * kRad2Deg);
}

}  // namespace dg::driving
