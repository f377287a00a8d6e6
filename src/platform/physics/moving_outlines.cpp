// The solid outline of a mesh that moves every step (the boss band follows
// the car) would be taken out of Box2D's broad phase and put back edge by
// edge on every step, and paired with everything near it. Only a dynamic
// body can touch a static outline, so the outline's body is enabled only
// while such a body, on a layer that collides with the outline's, is near
// enough to reach it within a step or two; the rest of the time rays meet
// its edges here, through the same edge test Box2D runs.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/physics/fixture_owner.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace dg {

namespace {

// How near a body must come for an outline to be put in: a fixed reach,
// plus how far the body may travel in the look-ahead at its speed. Box2D
// pairs proxies on boxes fattened by 0.1 (up to 0.5 before it refits them)
// and stretched by four times a body's last move, and a step is 0.02 s, so
// both leave a margin; an outline put in leaves only beyond the reach plus
// kHold, so that a body on its edge does not toggle it every step.
constexpr float kReach = 1.5f;
constexpr float kLookAhead = 0.1f;
constexpr float kHold = 1.5f;

struct Reach {
    int layer;
    b2AABB box;
};

bool Overlaps(const b2AABB& a, const b2AABB& b, float grow) {
    return a.lowerBound.x - grow <= b.upperBound.x && a.upperBound.x + grow >= b.lowerBound.x &&
           a.lowerBound.y - grow <= b.upperBound.y && a.upperBound.y + grow >= b.lowerBound.y;
}

// Where a dynamic body's fixtures on the layers of `touching` may be within
// the look-ahead, with the impulse and force it is about to be given.
void AddReaches(b2Body* body, Vec2 impulse, Vec2 force, unsigned touching,
                std::vector<Reach>& out) {
    if (!body || !body->IsEnabled() || body->GetType() != b2_dynamicBody) return;
    float mass = std::max(body->GetMass(), 1e-4f);
    float speed = body->GetLinearVelocity().Length() + impulse.Length() / mass +
                  force.Length() / mass * kLookAhead;
    float spin = std::fabs(body->GetAngularVelocity());
    b2Vec2 centre = body->GetWorldCenter();
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        Collider* c = physics::ColliderOf(f);
        if (!c || !physics::InMask(c->node().layer, touching)) continue;
        if (f->GetShape()->GetChildCount() < 1) continue;
        b2AABB box = f->GetAABB(0);
        b2Vec2 far = b2Max(box.upperBound - centre, centre - box.lowerBound);
        float r = kReach + (speed + spin * far.Length()) * kLookAhead;
        box.lowerBound -= b2Vec2(r, r);
        box.upperBound += b2Vec2(r, r);
        out.push_back({c->node().layer, box});
    }
}

}  // namespace

b2AABB PhysicsWorld::BoundsOf(const MeshCollider& m) {
    b2AABB box;
    box.lowerBound = {m._minX, m._minY};
    box.upperBound = {m._maxX, m._maxY};
    return box;
}

void PhysicsWorld::MoveOutline(MeshCollider* m, float x, float y, float radians) {
    m->_bodyX = x;
    m->_bodyY = y;
    m->_bodyAngle = radians;
    if (m->_ownBody->IsEnabled()) m->_ownBody->SetTransform({x, y}, radians);
    if (m->_moving) return;
    m->_moving = true;
    auto byId = [](const MeshCollider* a, const MeshCollider* b) { return a->id() < b->id(); };
    _movingOutlines.insert(
        std::lower_bound(_movingOutlines.begin(), _movingOutlines.end(), m, byId), m);
}

void PhysicsWorld::PlaceMovingOutlines() {
    if (_movingOutlines.empty()) return;
    // The layers that could touch some moving outline: most bodies are on
    // none of them and are not looked at further.
    unsigned outlineLayers = 0, touching = 0;
    for (MeshCollider* m : _movingOutlines)
        if (m->node().layer >= 0 && m->node().layer < 32) outlineLayers |= 1u << m->node().layer;
    for (int a = 0; a < 32; ++a)
        if (LayerMatrix::Row(a) & outlineLayers) touching |= 1u << a;
    std::vector<Reach> reaches;
    for (RigidBody* rb : _bodies)
        AddReaches(rb->_body, rb->_impulse, rb->_force, touching, reaches);
    for (MeshCollider* m : _movingOutlines) {
        b2Body* body = m->_ownBody;
        if (!body) continue;
        const bool in = body->IsEnabled();
        bool wanted = false;
        const b2AABB bounds = BoundsOf(*m);
        for (const Reach& r : reaches)
            if (Overlaps(r.box, bounds, in ? kHold : 0) &&
                LayerMatrix::Collides(r.layer, m->node().layer)) {
                wanted = true;
                break;
            }
        if (wanted == in) continue;
        // Box2D's own transform of a body put in: the one it stood at.
        if (wanted) body->SetTransform({m->_bodyX, m->_bodyY}, m->_bodyAngle);
        body->SetEnabled(wanted);
    }
}

void PhysicsWorld::RaycastParkedOutlines(b2RayCastCallback& callback, const b2Vec2& from,
                                         const b2Vec2& to, unsigned mask) const {
    b2RayCastInput input;
    input.p1 = from;
    input.p2 = to;
    input.maxFraction = 1;
    b2AABB ray;
    ray.lowerBound = b2Min(from, to);
    ray.upperBound = b2Max(from, to);
    for (MeshCollider* m : _movingOutlines) {
        b2Body* body = m->_ownBody;
        if (!body || body->IsEnabled() || !m->participates()) continue;
        if (!physics::InMask(m->node().layer, mask) || !Overlaps(ray, BoundsOf(*m), b2_linearSlop))
            continue;
        // The transform Box2D gives a body placed there (b2Body::SetTransform).
        const b2Transform at({m->_bodyX, m->_bodyY}, b2Rot(m->_bodyAngle));
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            b2RayCastOutput hit;
            if (!f->GetShape()->RayCast(&hit, input, at, 0)) continue;
            // The point as Box2D's world ray cast computes it.
            b2Vec2 point = (1.0f - hit.fraction) * input.p1 + hit.fraction * input.p2;
            callback.ReportFixture(f, point, hit.normal, hit.fraction);
        }
    }
}

}  // namespace dg
