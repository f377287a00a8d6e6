// The solid outline of a mesh that moves every step (the boss band follows
// the car) would be taken out of Box2D's broad phase and put back edge by
// edge on every step, and paired with everything near it. Only a dynamic
// body can touch a static outline, so the outline's body is enabled only
// while such a body, on a layer that collides with the outline's, is near
// enough to reach it within a step or two; the rest of the time rays meet
// its edges here, through the same edge test Box2D runs. Once out, it is
// cut into patches of edges put in one by one: a missile near a corner of
// the band brings in that corner's few edges, not all of them, which would
// all leave their broad-phase boxes and be paired again on every step.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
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
// The side of the square cells an outline's edges are gathered in, by
// their middle: a section of the band is four cells across.
constexpr float kPatch = 5.0f;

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

// Where a box in a body's frame lies in the world at `at`.
b2AABB WorldBox(const b2Transform& at, float minX, float minY, float maxX, float maxY) {
    b2AABB box;
    box.lowerBound = b2Vec2(1e30f, 1e30f);
    box.upperBound = b2Vec2(-1e30f, -1e30f);
    for (b2Vec2 corner :
         {b2Vec2(minX, minY), b2Vec2(maxX, minY), b2Vec2(minX, maxY), b2Vec2(maxX, maxY)}) {
        b2Vec2 w = b2Mul(at, corner);
        box.lowerBound = b2Min(box.lowerBound, w);
        box.upperBound = b2Max(box.upperBound, w);
    }
    return box;
}

bool Wanted(const std::vector<Reach>& reaches, const b2AABB& bounds, int layer, bool in) {
    for (const Reach& r : reaches)
        if (Overlaps(r.box, bounds, in ? kHold : 0) && LayerMatrix::Collides(r.layer, layer))
            return true;
    return false;
}

// Puts a body in or takes it out; one put in stands where its outline does.
void Place(b2Body* body, bool wanted, const b2Vec2& at, float angle) {
    if (wanted == body->IsEnabled()) return;
    if (wanted) body->SetTransform(at, angle);
    body->SetEnabled(wanted);
}

}  // namespace

void PhysicsWorld::CutIntoPatches(MeshCollider* m) {
    b2Body* whole = m->_ownBody;
    b2Transform identity;
    identity.SetIdentity();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(m->_bodyX, m->_bodyY);
    def.angle = m->_bodyAngle;
    def.enabled = false;
    std::map<std::pair<int, int>, uint32_t> patchOfCell;
    for (b2Fixture* f = whole->GetFixtureList(); f; f = f->GetNext()) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, identity, 0);
        const b2Vec2 mid = box.GetCenter();
        const std::pair<int, int> cell{static_cast<int>(std::floor(mid.x / kPatch)),
                                       static_cast<int>(std::floor(mid.y / kPatch))};
        auto [it, added] = patchOfCell.try_emplace(cell, static_cast<uint32_t>(m->_patches.size()));
        if (added)
            m->_patches.push_back({_world->CreateBody(&def), box.lowerBound.x, box.lowerBound.y,
                                   box.upperBound.x, box.upperBound.y});
        MeshCollider::OutlinePatch& patch = m->_patches[it->second];
        patch.minX = std::min(patch.minX, box.lowerBound.x);
        patch.minY = std::min(patch.minY, box.lowerBound.y);
        patch.maxX = std::max(patch.maxX, box.upperBound.x);
        patch.maxY = std::max(patch.maxY, box.upperBound.y);
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.userData = f->GetUserData();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.restitutionThreshold = f->GetRestitutionThreshold();
        fd.density = f->GetDensity();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        m->_patchEdges.emplace_back(patch.body->CreateFixture(&fd), it->second);
    }
    _world->DestroyBody(whole);
    m->_ownBody = nullptr;
}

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
    if (m->_ownBody && m->_ownBody->IsEnabled()) m->_ownBody->SetTransform({x, y}, radians);
    for (const MeshCollider::OutlinePatch& patch : m->_patches)
        if (patch.body->IsEnabled()) patch.body->SetTransform({x, y}, radians);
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
    // Kept from one sync to the next: a sync is run twice a tick or more.
    static thread_local std::vector<Reach> reaches;
    reaches.clear();
    for (RigidBody* rb : _bodies)
        AddReaches(rb->_body, rb->_impulse, rb->_force, touching, reaches);
    for (MeshCollider* m : _movingOutlines) {
        // Cut only while out: a body touching the whole outline keeps it.
        if (m->_ownBody && !m->_ownBody->IsEnabled()) CutIntoPatches(m);
        const b2Vec2 at(m->_bodyX, m->_bodyY);
        const int layer = m->node().layer;
        if (b2Body* body = m->_ownBody) {
            Place(body, Wanted(reaches, BoundsOf(*m), layer, body->IsEnabled()), at, m->_bodyAngle);
            continue;
        }
        if (m->_patches.empty()) continue;
        const b2Transform frame(at, b2Rot(m->_bodyAngle));
        // Most steps no body comes near the outline at all.
        if (!Wanted(reaches, BoundsOf(*m), layer, true)) {
            for (const MeshCollider::OutlinePatch& patch : m->_patches)
                if (patch.body->IsEnabled()) patch.body->SetEnabled(false);
            continue;
        }
        for (const MeshCollider::OutlinePatch& patch : m->_patches) {
            const b2AABB bounds = WorldBox(frame, patch.minX, patch.minY, patch.maxX, patch.maxY);
            Place(patch.body, Wanted(reaches, bounds, layer, patch.body->IsEnabled()), at,
                  m->_bodyAngle);
        }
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
        if (body ? body->IsEnabled() : m->_patches.empty()) continue;
        if (!m->participates()) continue;
        if (!physics::InMask(m->node().layer, mask) || !Overlaps(ray, BoundsOf(*m), b2_linearSlop))
            continue;
        // The transform Box2D gives a body placed there (b2Body::SetTransform).
        const b2Transform at({m->_bodyX, m->_bodyY}, b2Rot(m->_bodyAngle));
        auto meet = [&](b2Fixture* f) {
            b2RayCastOutput hit;
            if (!f->GetShape()->RayCast(&hit, input, at, 0)) return;
            // The point as Box2D's world ray cast computes it.
            b2Vec2 point = (1.0f - hit.fraction) * input.p1 + hit.fraction * input.p2;
            callback.ReportFixture(f, point, hit.normal, hit.fraction);
        };
        if (body) {
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) meet(f);
            continue;
        }
        // Edges of a patch put in are met by Box2D's own ray cast.
        for (auto [f, patch] : m->_patchEdges)
            if (!m->_patches[patch].body->IsEnabled()) meet(f);
    }
}

}  // namespace dg
