/*
 * Waits for the car to line up with one of its local axes, then launches: it leaves its parent,
 * enables its body, takes a velocity and fades in the mark of that direction. `_moving` latches
 * the launch, and from then on the frame hook only checks the course area.
 */
#include "driving/thwomp.h"

#include <cmath>
#include <vector>

#include "driving/car.h"
#include "driving/course_area.h"
#include "driving/line_of_sight.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"

namespace dg::driving {

void Thwomp::OnStart() {
    _body = Ref<RigidBody>(node().GetBehaviour<RigidBody>());
    for (SpriteRenderer* mark : {up, down, left, right})
        if (mark) mark->node().SetActive(false);
}

void Thwomp::OnFrame() {
    if (_moving) {
        // Launched, it leaves its section; one that flies off the course goes.
        if (!InsideCourseArea(node().WorldPosition().xy())) node().Destroy();
        return;
    }
    Car* car = _fetcher.Get();
    if (!car) return;
    const Vec2 at = node().WorldPosition().xy();
    const Vec2 target = car->node().WorldPosition().xy();
    if (Distance(at, target) > 150) return;
    // The line-up is judged in local units, so a turned crusher watches turned lanes: a car at
    // (0.4, -6) sets off a downward launch.
    const Vec2 c = node().InverseTransformPoint(target);
    // Normalised, so that the node's scale does not alter the launch speed.
    const Vec2 upward = node().WorldMatrix().ApplyVector({0, 1}).Normalized();
    const Vec2 rightward = node().WorldMatrix().ApplyVector({1, 0}).Normalized();
    // The column is tried first; a car within 1 on both axes never reaches the row test.
    if (std::fabs(c.x) < 1) {
        if (c.y > 0 && !onlyDown && CanRaycastTarget(scene(), at, target))
            Launch(upward * SPEED, up);
        else if (c.y < 0 && CanRaycastTarget(scene(), at, target))
            Launch(upward * -SPEED, down);
    } else if (!onlyDown && std::fabs(c.y) < 1 && CanRaycastTarget(scene(), at, target)) {
        Launch(rightward * (c.x > 0 ? SPEED : -SPEED), c.x > 0 ? right : left);
    }
}

void Thwomp::Launch(Vec2 velocity, SpriteRenderer* mark) {
    Unmoor();
    if (RigidBody* body = _body.get()) body->SetVelocity(velocity);
    if (mark) {
        mark->node().SetActive(true);
        _fadeStartAt = GameClock::TimePrecise();
        _fadeMark = Ref<SpriteRenderer>(mark);
        StartRoutine(FadeIn());
    }
}

void Thwomp::Unmoor() {
    node().SetParent(nullptr, true);
    _moving = true;
    if (RigidBody* body = _body.get()) {
        // Still, it was scenery; now the physics engine moves it until a wall stops it.
        body->SetEnabled(true);
        std::vector<Collider*> colliders;
        node().GetBehavioursInChildren(colliders, true);
        // Covers this node's own colliders and those in children that hang on this body; a child
        // collider attached elsewhere is left alone.
        for (Collider* c : colliders)
            if (c->attachedBody() == body || &c->node() == &node()) c->Refresh();
    }
}

Routine Thwomp::FadeIn() {
    for (;;) {
        // Fetched anew each frame, since the mark may be gone after a wait. Progress comes from
        // the clock: 0.1 s after launch the alpha is 0.5.
        SpriteRenderer* m = _fadeMark.get();
        if (!m) co_return;
        float p = static_cast<float>((GameClock::TimePrecise() - _fadeStartAt) / 0.2);
        if (p >= 1) {
            m->color = Color{1, 1, 1, 1};
            co_return;
        }
        m->color = Color{1, 1, 1, p};
        co_await NextFrame();
    }
}

}  // namespace dg::driving
