/*
 * Runs a scene's 2D physics on Box2D. Colliders and bodies register through Add, which builds
 * nothing; SyncTransforms later makes their Box2D objects and lets them follow their nodes. Step
 * syncs, applies the stored forces, steps Box2D, writes the poses back to the nodes and then
 * delivers the contact events queued on the way. Queries sync first when the last sync is out of
 * date: rays go through Box2D and the outlines kept out of its broad phase, while point queries
 * find meshes through a grid of buckets.
 */
#include "platform/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/game_clock.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/fixture_owner.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/triangle_index.h"
#include "platform/ref.h"
#include "platform/scene.h"

namespace dg {

namespace {

using physics::ColliderOf;
using physics::InMask;

// Side of the square world cells that mesh bounds are listed in: a mesh from x = 5 to x = 55 lies
// in cells 0 to 2.
constexpr float kBucketSize = 20;
// Gives a ray of infinite maxDistance a finite end point.
constexpr float kMaxRayLength = 1e5f;

std::array<uint32_t, 32>& Matrix() {
    // Built on first use, so layers can be set during static initialisation too. The table is
    // shared by all worlds, and with each bit set every pair of layers collides until SetCollision
    // says otherwise.
    static std::array<uint32_t, 32> rows = [] {
        std::array<uint32_t, 32> r;
        r.fill(0xFFFFFFFFu);
        return r;
    }();
    return rows;
}

uint64_t BucketKey(int bx, int by) {
    // Each cell number goes through uint32_t first, so that a negative by does not spread its sign
    // bits over bx: (1, -1) gives 0x00000001FFFFFFFF.
    return (static_cast<uint64_t>(static_cast<uint32_t>(bx)) << 32) | static_cast<uint32_t>(by);
}

int BucketOf(float v) {
    // floor keeps the cells equally wide across zero: -5 falls in cell -1, where a bare cast would
    // put it in cell 0 together with +5.
    return static_cast<int>(std::floor(v / kBucketSize));
}

// The unscaled frame of a world matrix: where a Box2D body sits.
Affine FrameOf(const Affine& world) {
    // A b2Body holds a position and an angle but no scale, so scale is left out here and reaches
    // the vertices through toBody in Build.
    return Affine::Compose({world.tx, world.ty, world.tz}, world.RotationDegrees(), {1, 1, 1});
}

// Compares scale as well as rotation, since a to d hold the whole linear part, but not depth. A
// NaN in a compared field makes it false even for a frame against itself, which SyncMesh and
// SyncCollider use to notice such frames.
bool SameFrame(const Affine& a, const Affine& b) {
    return std::fabs(a.tx - b.tx) < 1e-6f && std::fabs(a.ty - b.ty) < 1e-6f &&
           std::fabs(a.a - b.a) < 1e-6f && std::fabs(a.b - b.b) < 1e-6f &&
           std::fabs(a.c - b.c) < 1e-6f && std::fabs(a.d - b.d) < 1e-6f;
}

// Whether a mesh placed at `kept` must follow its node to `world`.
bool MeshMoved(const Affine& world, const Affine& kept) {
    // Depth counts here because QueryPoint works out a mesh hit's z from the kept tz and sz; for
    // boxes and polygons it reads the node's matrix afresh.
    return !SameFrame(world, kept) || std::fabs(world.tz - kept.tz) > 1e-7f ||
           std::fabs(world.sz - kept.sz) > 1e-7f;
}

// Joins outline pieces that continue each other along one horizontal or
// vertical line (the sides of a wall run are many half-cell pieces): fewer
// Box2D edges to pair, and no inner vertices for a sliding body to catch on.
// Slanted pieces stay as they are. Order: slanted pieces, then the joined
// runs, each where its first piece stood.
std::vector<std::pair<Vec2, Vec2>> JoinStraightRuns(const std::vector<std::pair<Vec2, Vec2>>& in) {
    // A straight piece as its fixed coordinate (line) and its extent along the other axis; order
    // is its index in the input.
    struct Piece {
        bool vertical;
        float line, lo, hi;
        size_t order;
    };
    std::vector<std::pair<Vec2, Vec2>> out;
    std::vector<Piece> straight;
    for (size_t i = 0; i < in.size(); ++i) {
        auto [p, q] = in[i];
        // The comparison is exact: a piece off by one rounding step counts as slanted and is never
        // joined. A piece of no length counts as horizontal.
        if (p.y == q.y)
            straight.push_back({false, p.y, std::min(p.x, q.x), std::max(p.x, q.x), i});
        else if (p.x == q.x)
            straight.push_back({true, p.x, std::min(p.y, q.y), std::max(p.y, q.y), i});
        else
            out.push_back(in[i]);
    }
    // Puts pieces that can join next to each other, so one pass that looks at the last run alone
    // is enough.
    std::sort(straight.begin(), straight.end(), [](const Piece& a, const Piece& b) {
        if (a.vertical != b.vertical) return a.vertical < b.vertical;
        if (a.line != b.line) return a.line < b.line;
        return a.lo < b.lo;
    });
    std::vector<Piece> runs;
    for (const Piece& p : straight) {
        // Touching ends join as well as overlapping ones: 0-1, 1-2 and 3-4 on one line become 0-2
        // and 3-4.
        if (!runs.empty() && runs.back().vertical == p.vertical && runs.back().line == p.line &&
            p.lo <= runs.back().hi) {
            // max, because a piece may lie wholly inside the run: 0-5 followed by 1-2 must stay
            // 0-5.
            runs.back().hi = std::max(runs.back().hi, p.hi);
            runs.back().order = std::min(runs.back().order, p.order);
        } else {
            runs.push_back(p);
        }
    }
    std::sort(runs.begin(), runs.end(),
              [](const Piece& a, const Piece& b) { return a.order < b.order; });
    for (const Piece& r : runs)
        out.emplace_back(r.vertical ? Vec2{r.line, r.lo} : Vec2{r.lo, r.line},
                         r.vertical ? Vec2{r.line, r.hi} : Vec2{r.hi, r.line});
    return out;
}

// Compares the squared lengths of the two axis vectors, so a turn or a shift passes and a change
// of scale does not: doubling x takes la from 1 to 4. Box2D can move a body but not resize its
// shape, so callers rebuild when this is false.
bool SameLinear(const Affine& a, const Affine& b) {
    float la = a.a * a.a + a.b * a.b, lb = b.a * b.a + b.b * b.b;
    float ma = a.c * a.c + a.d * a.d, mb = b.c * b.c + b.d * b.d;
    return std::fabs(la - lb) < 1e-6f && std::fabs(ma - mb) < 1e-6f;
}

// A convex outline Box2D accepts, or nothing: its polygon code asserts on
// degenerate input, so we weld, hull and measure first.
bool SafeHull(std::vector<Vec2> pts, std::vector<b2Vec2>& out) {
    out.clear();
    std::vector<Vec2> welded;
    for (Vec2 p : pts) {
        // Besides being useless in a hull, a NaN would break the consistent order that std::sort
        // below requires.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        bool near = false;
        // Each point is compared with every kept one, not just the previous, so repeats anywhere
        // in the outline are dropped; the first of a close group stays.
        for (Vec2 q : welded) near = near || (p - q).SqrLength() < b2_linearSlop * b2_linearSlop;
        if (!near) welded.push_back(p);
    }
    if (welded.size() < 3) return false;
    // Monotone chain hull: with the points in order of x, then y, the first pass builds the lower
    // side from left to right and the second the upper side back again. A corner with Cross <= 0
    // turns right or lies on a straight line and is popped, which leaves a counter-clockwise hull
    // without collinear points.
    std::sort(welded.begin(), welded.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2> hull(welded.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < welded.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], welded[i] - hull[k - 2]) <= 0) --k;
        hull[k++] = welded[i];
    }
    // The last point already ends the lower side, so the body starts at the one before it. t keeps
    // this pass from popping points of the lower side.
    for (size_t i = welded.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(hull[k - 1] - hull[k - 2], welded[i] - hull[k - 2]) <= 0) --k;
        hull[k++] = welded[i];
    }
    // The second pass ends on the starting point again, so the final entry is a repeat: a square
    // reaches k = 5 and keeps 4.
    hull.resize(k - 1);
    if (hull.size() < 3 || hull.size() > b2_maxPolygonVertices) return false;
    float area = 0;
    for (size_t i = 0; i < hull.size(); ++i) area += Cross(hull[i], hull[(i + 1) % hull.size()]);
    // The cross products add up to twice the area. A sliver of 0.01 by 0.008 has 0.00008 and is
    // refused although its corners are distinct.
    if (area * 0.5f < 1e-4f) return false;
    for (Vec2 p : hull) out.push_back({p.x, p.y});
    return true;
}

}  // namespace

// Writes both bits so that the matrix stays symmetric and Collides answers alike in either order.
// Layers outside 0 to 31 are ignored.
void LayerMatrix::SetCollision(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    auto& m = Matrix();
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}

bool LayerMatrix::Collides(int a, int b) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (Matrix()[a] & (1u << b)) != 0;
}

// The layers that collide with `a`, one bit each, so PlaceMovingOutlines can test them against a
// whole set of layers at once.
unsigned LayerMatrix::Row(int a) {
    return a < 0 || a >= 32 ? 0 : Matrix()[a];
}

void LayerMatrix::Reset() {
    Matrix().fill(0xFFFFFFFFu);
}

// Contact callbacks come in the middle of a Box2D step, where nothing may be
// created or destroyed; they are queued and delivered after the step.
struct PhysicsWorld::Events : b2ContactListener, b2ContactFilter {
    // Held as Refs because a handler run for one event may destroy a collider named in a later
    // one; DeliverEvents resolves them again and drops the event when one is gone.
    struct Pending {
        Ref<Collider> a, b;
        bool trigger;
        Collision hit;  // as seen from a
    };
    std::vector<Pending> queue;

    // Stands in for Box2D's default filter, so the filter data of a fixture has no say: the nodes'
    // layers at the moment Box2D asks decide. A fixture without a collider touches nothing.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Collider* a = ColliderOf(fa);
        Collider* b = ColliderOf(fb);
        if (!a || !b) return false;
        return LayerMatrix::Collides(a->node().layer, b->node().layer);
    }

    // Box2D calls this when two fixtures start to touch, so a lasting contact queues one event and
    // not one per step. Sensor contacts have no manifold points, so for triggers the hit stays
    // empty.
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider* a = ColliderOf(fa);
        Collider* b = ColliderOf(fb);
        if (!a || !b) return;
        Pending p{Ref<Collider>(a), Ref<Collider>(b), fa->IsSensor() || fb->IsSensor(), {}};
        if (!p.trigger) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            int count = contact->GetManifold()->pointCount;
            p.hit.contactCount = count;
            for (int i = 0; i < count && i < 2; ++i)
                p.hit.points[i] = {wm.points[i].x, wm.points[i].y};
            // Box2D's normal runs from fixture A to fixture B, which is "from self toward the
            // other" when self is a.
            p.hit.normal = {wm.normal.x, wm.normal.y};
            // Velocities are taken now because the solver changes them later in the same step; at
            // delivery they would be those after the bounce. If A moves at (10, 0) into a resting
            // B, the result is (-10, 0). Without a contact point, A's position serves instead.
            b2Vec2 at = count > 0 ? wm.points[0] : fa->GetBody()->GetPosition();
            b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(at);
            b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(at);
            p.hit.relativeVelocity = {vb.x - va.x, vb.y - va.y};
        }
        queue.push_back(p);
    }
};

// Makes the world the first time a scene asks for one and returns that same world afterwards. Find
// looks it up without creating it.
PhysicsWorld& PhysicsWorld::For(Scene& scene) {
    if (PhysicsWorld* w = Find(scene)) return *w;
    std::shared_ptr<PhysicsWorld> world(new PhysicsWorld(scene));
    scene._physicsWorld = world;
    // The scene and its physics hook own the world, so it lives as long as
    // the scene; a hook that was already installed keeps running first.
    auto previous = std::move(scene.physicsStep);
    scene.physicsStep = [world, previous](float dt) {
        if (previous) previous(dt);
        world->Step(dt);
    };
    return *world;
}

PhysicsWorld* PhysicsWorld::Find(const Scene& scene) {
    return scene._physicsWorld.get();
}

PhysicsWorld::PhysicsWorld(Scene& scene)
    : _scene(&scene), _world(std::make_unique<b2World>(b2Vec2(0, 0))), _events(new Events) {
    // Box2D keeps plain pointers to the listener and the filter, so _events has to outlive _world;
    // the destructor resets _world by hand before the members go.
    _world->SetContactListener(_events.get());
    _world->SetContactFilter(_events.get());
}

PhysicsWorld::~PhysicsWorld() {
    // Deleting the b2World frees its bodies and fixtures together, so here the pointers to them
    // are just cleared. With _world null, a collider that dies later skips Remove.
    for (Collider* c : _colliders) {
        c->_world = nullptr;
        c->_fixture = nullptr;
        c->_ownBody = nullptr;
        c->_built = false;
    }
    for (MeshCollider* m : _meshes) {
        m->_patches.clear();
        m->_patchEdges.clear();
    }
    for (RigidBody* b : _bodies) {
        b->_world = nullptr;
        b->_body = nullptr;
    }
    _world.reset();
}

// Counts Box2D bodies: besides the rigid bodies it includes the static ones of free-standing
// colliders and the patches of cut outlines.
size_t PhysicsWorld::bodyCount() const {
    return static_cast<size_t>(_world->GetBodyCount());
}

void PhysicsWorld::Add(Collider* c) {
    // Inserting by id keeps _colliders sorted, which SettleRestoredContacts needs for its binary
    // search, and makes the order of building independent of the order of registration.
    auto byId = [](const Collider* a, const Collider* b) { return a->id() < b->id(); };
    _colliders.insert(std::lower_bound(_colliders.begin(), _colliders.end(), c, byId), c);
    if (c->kind() == ColliderKind::MESH) {
        auto* m = static_cast<MeshCollider*>(c);
        auto byIdM = [](const MeshCollider* a, const MeshCollider* b) { return a->id() < b->id(); };
        _meshes.insert(std::lower_bound(_meshes.begin(), _meshes.end(), m, byIdM), m);
    }
    c->_world = this;
    c->_dirty = true;
    _structureChanged = true;
}

void PhysicsWorld::Remove(Collider* c) {
    // Comes first because it needs _world's Box2D objects and the links to them. Clearing
    // c->_world at the end makes a second removal, from the destructor after OnDestroy, a no-op.
    Unbuild(c);
    if (c->kind() == ColliderKind::MESH) {
        auto* m = static_cast<MeshCollider*>(c);
        Unbucket(m);
        std::erase(_meshes, m);
        std::erase(_movingOutlines, m);
    }
    std::erase(_colliders, c);
    c->_world = nullptr;
    _structureChanged = true;
}

// No Box2D body is made yet; BuildBody does that at the next sync. A collider marked below may
// still end up on a nearer body, since Build asks attachedBody.
void PhysicsWorld::Add(RigidBody* b) {
    _bodies.push_back(b);
    b->_world = this;
    // Colliders already standing on their own now ride on this body.
    for (Collider* c : _colliders)
        if (c->node().IsDescendantOf(&b->node())) c->_dirty = true;
    _structureChanged = true;
}

void PhysicsWorld::Remove(RigidBody* b) {
    // These pointers must be cleared before UnbuildBody: DestroyBody frees the fixtures with the
    // body, and a later Unbuild would hand a freed fixture to Box2D. The next sync rebuilds the
    // colliders on whatever carries them then.
    for (Collider* c : _colliders)
        if (c->_builtOn == b) {
            c->_fixture = nullptr;  // goes with the body
            c->_builtOn = nullptr;
            c->_built = false;
            c->_dirty = true;
        }
    UnbuildBody(b);
    std::erase(_bodies, b);
    b->_world = nullptr;
    _structureChanged = true;
}

void PhysicsWorld::BuildBody(RigidBody* rb) {
    // Lets SyncTransforms and Build both ask for the body, whichever comes first.
    if (rb->_body) return;
    Affine world = rb->node().WorldMatrix();
    b2BodyDef def;
    def.type = rb->type == BodyType::DYNAMIC ? b2_dynamicBody : b2_kinematicBody;
    def.position.Set(world.tx, world.ty);
    def.angle = world.RotationDegrees() * kDeg2Rad;
    def.linearVelocity.Set(rb->_velocity.x, rb->_velocity.y);
    // RigidBody keeps degrees per second and Box2D takes radians: 90 goes in as about 1.571.
    def.angularVelocity = rb->_angularVelocity * kDeg2Rad;
    def.linearDamping = rb->linearDamping;
    def.angularDamping = rb->angularDamping;
    def.fixedRotation = rb->fixedRotation;
    def.bullet = rb->continuous;
    rb->_body = _world->CreateBody(&def);
    // Recording the pose just used keeps SyncTransforms from setting the same transform again.
    rb->_lastPosition = {world.tx, world.ty};
    rb->_lastRotation = world.RotationDegrees();
    rb->_written = true;
}

void PhysicsWorld::UnbuildBody(RigidBody* rb) {
    if (rb->_body) _world->DestroyBody(rb->_body);
    rb->_body = nullptr;
}

namespace {

// Scales the mass and inertia Box2D worked out from the fixtures so that the total is rb->mass and
// its distribution stays: mass 4 and inertia 2 with rb->mass 2 give k = 0.5 and inertia 1. Box2D
// recomputes the mass when a fixture is added or destroyed, so this has to follow both.
void ApplyMass(RigidBody* rb, b2Body* body) {
    if (body->GetType() != b2_dynamicBody) return;
    b2MassData md;
    body->GetMassData(&md);
    // Guards the division when no fixture gives the body any mass.
    if (md.mass <= 0) return;
    float k = std::max(rb->mass, 1e-4f) / md.mass;
    md.I *= k;
    md.mass *= k;
    body->SetMassData(&md);
}

}  // namespace

// Makes the Box2D side of a collider from its node's current transform. Shapes are given in the
// unscaled frame of the body that carries them, so toBody (the frame's inverse times world) brings
// local points there with the scale applied. Unbuild must have run before, because the old body
// and fixture pointers are overwritten.
void PhysicsWorld::Build(Collider* c) {
    c->_dirty = false;
    // Set even when the shape is refused further down, so a degenerate outline is not tried again,
    // and warned about, at each sync; Refresh brings a new attempt.
    c->_built = true;
    c->_restStamp = 0;
    ++c->_buildCount;
    Affine world = c->node().WorldMatrix();
    c->_lastWorld = world;

    if (c->kind() == ColliderKind::MESH) {
        auto* m = static_cast<MeshCollider*>(c);
        if (!m->mesh) {
            // Lets go of a shared index before the Clear, which would otherwise empty it for the
            // other colliders as well.
            m->ShareIndex(nullptr);
            m->_index->Clear();
        } else if (!m->_sharedIndex || !m->_index->BuiltFrom(*m->mesh)) {
            m->_index->Build(*m->mesh);  // a shared index is built once for all
        }
        m->_worldMatrix = Affine{};
        m->_worldMatrix.tx = 1e30f;  // forces a re-bucket
        if (m->blocking && !m->isTrigger && !m->_index->empty()) {
            Affine frame = FrameOf(world);
            // With the node at x = 10 and a scale of 2, a mesh point at x = 1 lies at 12 in the
            // world and at 2 in the body's frame.
            Affine toBody = frame.Inverse() * world;
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(world.tx, world.ty);
            def.angle = world.RotationDegrees() * kDeg2Rad;
            def.enabled = !m->_moving;  // PlaceMovingOutlines puts it in when a body is near
            m->_ownBody = _world->CreateBody(&def);
            m->_bodyX = def.position.x;
            m->_bodyY = def.position.y;
            m->_bodyAngle = def.angle;
            for (auto& [p, q] : JoinStraightRuns(m->_index->Outline())) {
                Vec2 a = toBody.Apply(p), b = toBody.Apply(q);
                // Measured after scaling: a small scale can shrink a piece below Box2D's length
                // tolerance, where its direction means little.
                if ((a - b).SqrLength() < b2_linearSlop * b2_linearSlop) continue;
                b2EdgeShape edge;
                // Two-sided, since JoinStraightRuns orders the ends by coordinate and so loses
                // which side was the inside.
                edge.SetTwoSided({a.x, a.y}, {b.x, b.y});
                b2FixtureDef fd;
                fd.shape = &edge;
                fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
                m->_ownBody->CreateFixture(&fd);
            }
        }
        SyncMesh(m);
        return;
    }

    std::vector<Vec2> local;
    if (c->kind() == ColliderKind::BOX) {
        auto* box = static_cast<BoxCollider*>(c);
        // fabs accepts a negative size, and the lower limit gives a box of zero width a width of
        // twice b2_linearSlop, so that it still has an area.
        Vec2 h{std::max(std::fabs(box->size.x) * 0.5f, b2_linearSlop),
               std::max(std::fabs(box->size.y) * 0.5f, b2_linearSlop)};
        Vec2 o = box->center.xy();
        local = {o + Vec2{-h.x, -h.y}, o + Vec2{h.x, -h.y}, o + Vec2{h.x, h.y},
                 o + Vec2{-h.x, h.y}};
    } else {
        local = static_cast<PolygonCollider*>(c)->points;
    }

    RigidBody* rb = c->attachedBody();
    // A body that takes no part cannot carry the shape, so the collider then gets a static body of
    // its own.
    if (rb && !rb->participates()) rb = nullptr;
    Affine frame = rb ? FrameOf(rb->node().WorldMatrix()) : FrameOf(world);
    // Here the offset from the carrying body comes in too: with the body at x = 10 and an unscaled
    // child node at 13, a local corner at 1 lands at 4.
    Affine toBody = frame.Inverse() * world;
    std::vector<Vec2> pts;
    for (Vec2 p : local) pts.push_back(toBody.Apply(p));
    std::vector<b2Vec2> hull;
    if (!SafeHull(pts, hull)) {
        Log::Warning("collider on " + c->node().name + " has no area and is left out");
        return;
    }
    b2PolygonShape shape;
    shape.Set(hull.data(), static_cast<int32>(hull.size()));
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = c->isTrigger;
    // Serves just to spread the mass over the shapes by area; ApplyMass sets the total.
    fd.density = 1;
    fd.friction = 0.2f;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
    if (rb) {
        BuildBody(rb);
        c->_fixture = rb->_body->CreateFixture(&fd);
        c->_builtOn = rb;
        ApplyMass(rb, rb->_body);
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(world.tx, world.ty);
        def.angle = world.RotationDegrees() * kDeg2Rad;
        c->_ownBody = _world->CreateBody(&def);
        c->_fixture = c->_ownBody->CreateFixture(&fd);
    }
}

// Takes away what Build made. It also works on a collider that was never built, since each pointer
// is tested first. A fixture on a shared body is removed singly and the mass set anew, while a
// body of its own takes its fixtures along.
void PhysicsWorld::Unbuild(Collider* c) {
    if (c->_fixture && c->_builtOn && c->_builtOn->_body) {
        c->_builtOn->_body->DestroyFixture(c->_fixture);
        ApplyMass(c->_builtOn, c->_builtOn->_body);
    }
    if (c->_ownBody) _world->DestroyBody(c->_ownBody);
    c->_fixture = nullptr;
    c->_ownBody = nullptr;
    c->_builtOn = nullptr;
    c->_built = false;
    c->_restStamp = 0;
    if (c->kind() == ColliderKind::MESH) {
        auto* m = static_cast<MeshCollider*>(c);
        for (const MeshCollider::OutlinePatch& patch : m->_patches) _world->DestroyBody(patch.body);
        m->_patches.clear();
        m->_patchEdges.clear();
        Unbucket(m);
        if (!m->_sharedIndex) m->_index->Clear();  // a shared one stays for the others
    }
}

// Relies on the cell range stored when the mesh was listed, so it must run before SyncMesh
// overwrites that range. Cells left empty are erased, so the map does not grow behind a travelling
// mesh.
void PhysicsWorld::Unbucket(MeshCollider* m) {
    if (!m->_bucketed) return;
    for (int bx = m->_b0x; bx <= m->_b1x; ++bx)
        for (int by = m->_b0y; by <= m->_b1y; ++by) {
            auto it = _buckets.find(BucketKey(bx, by));
            if (it == _buckets.end()) continue;
            std::erase(it->second, m);
            if (it->second.empty()) _buckets.erase(it);
        }
    m->_bucketed = false;
}

// Goes from cheap to costly: an equal stamp rules out any change, MeshMoved a change that left the
// placement alike, and after those the inverse, bounds and buckets are remade. _sweep must be the
// current sweep.
void PhysicsWorld::SyncMesh(MeshCollider* m) {
    const uint64_t stamp = m->node().WorldStampInSweep(_sweep);
    if (stamp == m->_restStamp) return;
    const Affine world = m->node().SweptMatrix();
    if (!MeshMoved(world, m->_worldMatrix)) {
        m->_restStamp = stamp;
        return;
    }
    m->_worldMatrix = world;
    // A frame that is no number moves again on every look.
    m->_restStamp = MeshMoved(world, world) ? 0 : stamp;
    m->_inverse = world.Inverse();
    if (m->_ownBody || !m->_patches.empty()) {
        if (!SameLinear(world, m->_lastWorld)) {
            m->_dirty = true;  // scaled: rebuild its outline next time
        } else {
            MoveOutline(m, world.tx, world.ty, world.RotationDegrees() * kDeg2Rad);
        }
    }
    Unbucket(m);
    const TriangleIndex& idx = *m->_index;
    if (idx.empty()) return;
    float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f;
    // Any corner can become an extreme after a rotation: a 2 by 2 box turned by 45 degrees is
    // about 2.83 wide.
    for (Vec2 p : {Vec2{idx.minX(), idx.minY()}, Vec2{idx.maxX(), idx.minY()},
                   Vec2{idx.minX(), idx.maxY()}, Vec2{idx.maxX(), idx.maxY()}}) {
        Vec2 w = world.Apply(p);
        lx = std::min(lx, w.x);
        ly = std::min(ly, w.y);
        hx = std::max(hx, w.x);
        hy = std::max(hy, w.y);
    }
    if (!std::isfinite(lx) || !std::isfinite(hx) || !std::isfinite(ly) || !std::isfinite(hy))
        return;
    m->_minX = lx;
    m->_minY = ly;
    m->_maxX = hx;
    m->_maxY = hy;
    m->_b0x = BucketOf(lx);
    m->_b0y = BucketOf(ly);
    m->_b1x = BucketOf(hx);
    m->_b1y = BucketOf(hy);
    // A mesh over more than 65536 cells (256 by 256 cells is 5120 units square) is not listed, so
    // QueryPoint does not find it. The cast makes the product 64 bits wide.
    if ((m->_b1x - m->_b0x + 1) * static_cast<int64_t>(m->_b1y - m->_b0y + 1) > 1 << 16) return;
    for (int bx = m->_b0x; bx <= m->_b1x; ++bx)
        for (int by = m->_b0y; by <= m->_b1y; ++by) {
            auto& list = _buckets[BucketKey(bx, by)];
            auto byId = [](const MeshCollider* a, const MeshCollider* b) {
                return a->id() < b->id();
            };
            list.insert(std::lower_bound(list.begin(), list.end(), m, byId), m);
        }
    m->_bucketed = true;
}

// Picks the least work that brings a collider up to date: unbuild when it takes no part, rebuild
// when it is dirty or rescaled, move otherwise. One riding on a body has no _ownBody and passes
// through, as the body carries its fixture.
void PhysicsWorld::SyncCollider(Collider* c) {
    bool on = c->participates();
    if (!on) {
        if (c->_built) Unbuild(c);
        return;
    }
    if (!c->_built || c->_dirty) {
        Unbuild(c);
        Build(c);
        return;
    }
    if (c->kind() == ColliderKind::MESH) {
        SyncMesh(static_cast<MeshCollider*>(c));
        return;
    }
    if (c->_ownBody) {
        const uint64_t stamp = c->node().WorldStampInSweep(_sweep);
        if (stamp == c->_restStamp) return;
        const Affine world = c->node().SweptMatrix();
        if (SameFrame(world, c->_lastWorld)) {
            c->_restStamp = stamp;
            return;
        }
        if (!SameLinear(world, c->_lastWorld)) {
            Unbuild(c);
            Build(c);
            return;
        }
        c->_lastWorld = world;
        c->_ownBody->SetTransform({world.tx, world.ty}, world.RotationDegrees() * kDeg2Rad);
        // A frame with a NaN differs from itself and gets no stamp, so the next sync looks at it
        // again.
        if (SameFrame(world, world)) c->_restStamp = stamp;
    }
}

// Brings Box2D in line with the nodes: bodies first, then colliders, then moving outlines. The
// zero-length step near the end moves nothing but can find new contacts; their events stay queued
// until Step delivers them.
void PhysicsWorld::SyncTransforms() {
    for (size_t i = 0; i < _bodies.size(); ++i) {
        RigidBody* rb = _bodies[i];
        if (!rb->participates()) {
            // Disabled rather than destroyed, so its fixtures and velocity are still there when it
            // takes part again.
            if (rb->_body) rb->_body->SetEnabled(false);
            continue;
        }
        BuildBody(rb);
        b2Body* body = rb->_body;
        if (!body->IsEnabled()) body->SetEnabled(true);
        Affine world = rb->node().WorldMatrix();
        Vec2 pos{world.tx, world.ty};
        float rot = world.RotationDegrees();
        // Passes on only moves that came from outside: Step records the pose it writes, so its own
        // results are not set a second time. The limit is a squared distance, 1e-5 units.
        if ((pos - rb->_lastPosition).SqrLength() > 1e-10f ||
            std::fabs(DeltaAngle(rot, rb->_lastRotation)) > 1e-4f) {
            body->SetTransform({pos.x, pos.y}, rot * kDeg2Rad);
            rb->_lastPosition = pos;
            rb->_lastRotation = rot;
        }
    }
    _sweep = _scene->NewTransformSweep();
    for (size_t i = 0; i < _colliders.size(); ++i) SyncCollider(_colliders[i]);
    // Comes last because it reads the mesh bounds and outline poses that the collider pass has
    // just updated.
    PlaceMovingOutlines();
    // New fixtures wait in Box2D's move buffer, which every later fixture
    // removal scans; pairing them now keeps rebuilds of many fixtures linear.
    if (!_stepping && _world->GetProxyCount() > 0) _world->Step(0, 0, 0);
    _syncedFrame = GameClock::FrameCount();
    _syncedTime = GameClock::PhysicsTime();
    _structureChanged = false;
}

size_t PhysicsWorld::pendingEventCount() const {
    return _events->queue.size();
}

namespace {

// Box2D keeps to itself whether a contact touches (the step that finds it
// touching, or no longer, sends its event); a restored world sets it.
struct ContactFlags : b2Contact {
    static void SetTouching(b2Contact* c, bool touching) {
        // Naming the protected member through the derived class yields a pointer to a member of
        // b2Contact, which can be applied to any contact without casting it to ContactFlags.
        uint32 b2Contact::*flags = &ContactFlags::m_flags;
        if (touching)
            c->*flags |= e_touchingFlag;
        else
            c->*flags &= ~static_cast<uint32>(e_touchingFlag);
    }
};

std::optional<PhysicsWorld::ColliderPair> PairOf(b2Contact* contact) {
    const Collider* a = ColliderOf(contact->GetFixtureA());
    const Collider* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return std::nullopt;
    // The smaller id comes first, so a pair reads the same whichever fixture Box2D calls A: 7 and
    // 3 give (3, 7).
    return std::minmax(a->id(), b->id());
}

}  // namespace

// Sorted for the binary_search in SettleRestoredContacts. A pair can appear more than once, as
// each edge of a mesh outline is a fixture with contacts of its own.
std::vector<PhysicsWorld::ColliderPair> PhysicsWorld::TouchingPairs() const {
    std::vector<ColliderPair> pairs;
    for (b2Contact* c = _world->GetContactList(); c; c = c->GetNext())
        if (c->IsTouching())
            if (std::optional<ColliderPair> pair = PairOf(c)) pairs.push_back(*pair);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// Gives ids in place of pointers, so the queue can be rebuilt in another world; 0 stands for a
// collider that is gone.
std::vector<PhysicsWorld::PendingContact> PhysicsWorld::PendingContacts() const {
    std::vector<PendingContact> pending;
    for (const Events::Pending& e : _events->queue) {
        const Collider* a = e.a.get();
        const Collider* b = e.b.get();
        pending.push_back({a ? a->id() : 0, b ? b->id() : 0, e.trigger, e.hit});
    }
    return pending;
}

void PhysicsWorld::SettleRestoredContacts(const std::vector<ColliderPair>& touching,
                                          const std::vector<PendingContact>& pending) {
    // Builds and pairs the fixtures, so that the contacts exist before their flags are set. Events
    // this raises are cleared below and replaced by the pending ones. `touching` must be sorted,
    // as TouchingPairs returns it.
    SyncTransforms();
    // Every contact touches as it did in the world the state came from, so
    // the next step begins what that world's next step would begin.
    _events->queue.clear();
    for (b2Contact* c = _world->GetContactList(); c; c = c->GetNext()) {
        const std::optional<ColliderPair> pair = PairOf(c);
        ContactFlags::SetTouching(
            c, pair && std::binary_search(touching.begin(), touching.end(), *pair));
    }
    auto find = [this](uint64_t id) -> Collider* {
        auto it = std::lower_bound(_colliders.begin(), _colliders.end(), id,
                                   [](const Collider* c, uint64_t i) { return c->id() < i; });
        return it != _colliders.end() && (*it)->id() == id ? *it : nullptr;
    };
    // One whose collider is gone is dropped at delivery, as it was there.
    for (const PendingContact& p : pending)
        _events->queue.push_back(
            {Ref<Collider>(find(p.a)), Ref<Collider>(find(p.b)), p.trigger, p.hit});
}

// Lets several queries in one tick share a sync: it runs again when the frame, the physics time or
// the structure has changed. A node moved after the sync is therefore seen at the next one.
void PhysicsWorld::SyncIfStale() {
    if (_stepping) return;
    if (_structureChanged || _syncedFrame != GameClock::FrameCount() ||
        _syncedTime != GameClock::PhysicsTime())
        SyncTransforms();
}

void PhysicsWorld::Step(float dt) {
    // Keeps SyncIfStale from touching the Box2D world during the step, and spares SyncTransforms
    // its zero-length step.
    _stepping = true;
    SyncTransforms();
    for (RigidBody* rb : _bodies) {
        if (!rb->_body || !rb->_body->IsEnabled()) continue;
        if (rb->_force.SqrLength() > 0)
            rb->_body->ApplyForceToCenter({rb->_force.x, rb->_force.y}, true);
        if (rb->_impulse.SqrLength() > 0)
            rb->_body->ApplyLinearImpulseToCenter({rb->_impulse.x, rb->_impulse.y}, true);
        // Cleared once applied, so each counts for one step; a disabled body is skipped above and
        // keeps its own. The sync had to come earlier because PlaceMovingOutlines reads both to
        // judge how far a body may travel.
        rb->_force = rb->_impulse = {};
    }
    // 8 velocity and 3 position iterations. With dt = 0 Box2D is not run, but poses are still
    // written back and queued events delivered.
    if (dt > 0) _world->Step(dt, 8, 3);
    for (RigidBody* rb : _bodies) {
        if (!rb->_body || !rb->_body->IsEnabled()) continue;
        b2Vec2 p = rb->_body->GetPosition();
        float rot = rb->_body->GetAngle() * kRad2Deg;
        Node& n = rb->node();
        // Box2D knows no depth, so the node's own z is kept.
        n.SetWorldPosition(Vec3(p.x, p.y, n.WorldPosition().z));
        n.SetWorldRotation(rot);
        // Read back from the node because going through its parents' transforms may round the
        // values, and the next sync compares with what the node says.
        Affine world = n.WorldMatrix();
        rb->_lastPosition = {world.tx, world.ty};
        rb->_lastRotation = world.RotationDegrees();
        b2Vec2 v = rb->_body->GetLinearVelocity();
        rb->_velocity = {v.x, v.y};
        rb->_angularVelocity = rb->_body->GetAngularVelocity() * kRad2Deg;
    }
    // Moving bodies carry their colliders; the mesh buckets follow their nodes.
    _sweep = _scene->NewTransformSweep();
    for (MeshCollider* m : _meshes)
        if (m->_built) SyncMesh(m);
    _syncedFrame = GameClock::FrameCount();
    _syncedTime = GameClock::PhysicsTime();
    // Cleared before delivery, so that handlers can make queries that sync.
    _stepping = false;
    DeliverEvents();
}

namespace {

// Calls the live, enabled behaviours on the collider's node and, if it rides on a body on another
// node, those there too; nodes in between hear nothing. The list is indexed and its size read on
// each turn because a handler may add or remove behaviours, which could invalidate an iterator.
template <class F>
void ForEachReceiver(Collider* c, F&& call) {
    Node* nodes[2] = {&c->node(), nullptr};
    if (RigidBody* rb = c->attachedBody(); rb && &rb->node() != &c->node()) nodes[1] = &rb->node();
    for (Node* n : nodes) {
        if (!n) continue;
        for (size_t i = 0; i < n->behaviours().size(); ++i) {
            Behaviour* b = n->behaviours()[i].get();
            if (b->isAlive() && b->enabled()) call(*b);
        }
    }
}

}  // namespace

void PhysicsWorld::DeliverEvents() {
    std::vector<Events::Pending> queue;
    // Taken out first: a handler may cause a sync that queues new contacts, which would grow the
    // list being walked. Those wait for the next delivery.
    queue.swap(_events->queue);
    for (auto& e : queue) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        // Handlers of the first side may destroy either collider, so the Refs are resolved again
        // before the second side is told.
        if (!a || !b || !a->isAlive() || !b->isAlive()) continue;
        if (e.trigger) {
            ForEachReceiver(a, [&](Behaviour& r) { r.OnTriggerEnter(*b); });
            if ((a = e.a.get()) && (b = e.b.get()) && b->isAlive())
                ForEachReceiver(b, [&](Behaviour& r) { r.OnTriggerEnter(*a); });
            continue;
        }
        Collision fromA = e.hit;
        fromA.self = a;
        fromA.collider = b;
        Collision fromB = e.hit;
        fromB.self = b;
        fromB.collider = a;
        // The stored hit is seen from a, so b gets it reversed: a normal of (1, 0) becomes (-1, 0)
        // and a velocity of (-10, 0) becomes (10, 0).
        fromB.normal = -e.hit.normal;
        fromB.relativeVelocity = -e.hit.relativeVelocity;
        ForEachReceiver(a, [&](Behaviour& r) { r.OnCollisionBegin(fromA); });
        if ((a = e.a.get()) && (b = e.b.get()) && b->isAlive())
            ForEachReceiver(b, [&](Behaviour& r) { r.OnCollisionBegin(fromB); });
    }
}

// Finds the nearest collider along the ray. Box2D's own cast and the outlines outside its broad
// phase report to the same callback, so their hits compete by fraction.
std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float maxDistance,
                                                unsigned mask, bool hitTriggers) {
    SyncIfStale();
    Vec2 dir = direction.Normalized();
    // The negated comparison also refuses a NaN distance, which `maxDistance <= 0` would let
    // through.
    if (dir.SqrLength() == 0 || !(maxDistance > 0) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y))
        return std::nullopt;
    float length = std::min(maxDistance, kMaxRayLength);
    struct Callback : b2RayCastCallback {
        unsigned mask;
        bool triggers;
        std::optional<RaycastHit> best;
        // Hit fractions run from 0 to 1, so the first accepted hit always beats this.
        float bestFraction = 2;
        float length;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            Collider* c = ColliderOf(f);
            if (!c || !c->participates() || !InMask(c->node().layer, mask)) return -1;
            // -1 makes Box2D carry on as if the fixture were not there, while the fraction
            // returned at the end cuts the ray down to this hit.
            if (c->isTrigger && !triggers) return -1;
            // Equal fractions: the earlier collider wins, whatever order Box2D reports.
            if (fraction < bestFraction ||
                (fraction == bestFraction && best && c->id() < best->collider->id())) {
                bestFraction = fraction;
                // A hit at fraction 0.25 of a ray 40 long is 10 away.
                best = RaycastHit{c, {point.x, point.y}, {normal.x, normal.y}, fraction * length};
            }
            return fraction;
        }
    } cb;
    cb.mask = mask;
    cb.triggers = hitTriggers;
    cb.length = length;
    Vec2 end = origin + dir * length;
    _world->RayCast(&cb, {origin.x, origin.y}, {end.x, end.y});
    RaycastParkedOutlines(cb, {origin.x, origin.y}, {end.x, end.y}, mask);
    return cb.best;
}

namespace {

struct Span {
    Collider* collider;
    float front, back;  // world z range along the depth axis
};

// A wheel ray's working lists, kept between queries: a car asks several a tick.
thread_local std::vector<Span> tSpans;
thread_local std::vector<b2Fixture*> tFound;

}  // namespace

// Lists the colliders that cover a point in x and y at any depth, sorted by depth. Meshes come
// from the buckets and their triangle index, boxes and polygons from Box2D.
std::vector<PointHit> PhysicsWorld::QueryPoint(Vec3 point, unsigned mask, bool hitTriggers) {
    std::vector<PointHit> hits;
    SyncIfStale();
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return hits;
    Vec2 p = point.xy();
    std::vector<Span>& spans = tSpans;
    spans.clear();
    // One cell is enough, because SyncMesh lists a mesh in each cell its bounds reach.
    auto it = _buckets.find(BucketKey(BucketOf(p.x), BucketOf(p.y)));
    if (it != _buckets.end()) {
        for (MeshCollider* m : it->second) {
            if (!m->participates() || !InMask(m->node().layer, mask)) continue;
            if (m->isTrigger && !hitTriggers) continue;
            if (p.x < m->_minX || p.x > m->_maxX || p.y < m->_minY || p.y > m->_maxY) continue;
            float z = 0;
            if (!m->_index->Contains(m->_inverse.Apply(p), &z)) continue;
            // Contains gives z in mesh space: 0.5 with a depth scale of 2 and the node at 3 lies
            // at 4 in the world.
            float wz = m->_worldMatrix.tz + m->_worldMatrix.sz * z;
            spans.push_back({m, wz, wz});
        }
    }
    struct Query : b2QueryCallback {
        b2Vec2 p;
        std::vector<b2Fixture*>& found;
        explicit Query(std::vector<b2Fixture*>& into) : found(into) { found.clear(); }
        bool ReportFixture(b2Fixture* f) override {
            // The broad phase reports by enlarged boxes, so TestPoint has to confirm. Edges of
            // mesh outlines have no inside and are passed over.
            if (f->GetShape()->GetType() == b2Shape::e_polygon && f->TestPoint(p))
                found.push_back(f);
            return true;
        }
    } q(tFound);
    q.p = {p.x, p.y};
    b2AABB box;
    box.lowerBound = {p.x - 1e-4f, p.y - 1e-4f};
    box.upperBound = {p.x + 1e-4f, p.y + 1e-4f};
    _world->QueryAABB(&q, box);
    for (b2Fixture* f : q.found) {
        Collider* c = ColliderOf(f);
        if (!c || c->kind() == ColliderKind::MESH || !c->participates()) continue;
        if (!InMask(c->node().layer, mask) || (c->isTrigger && !hitTriggers)) continue;
        Affine w = c->node().WorldMatrix();
        if (c->kind() == ColliderKind::BOX) {
            auto* b = static_cast<BoxCollider*>(c);
            // A box with size.z 4 and center.z 1 on an unscaled node at 0 spans -1 to 3; fabs
            // keeps front before back under a negative scale.
            float zc = w.tz + w.sz * b->center.z, hz = std::fabs(w.sz * b->size.z) * 0.5f;
            spans.push_back({c, zc - hz, zc + hz});
        } else {
            spans.push_back({c, w.tz, w.tz});
        }
    }
    for (const Span& s : spans) {
        // Takes the front face if it is at or behind the point, otherwise the back one. For z = 0
        // the span 2 to 5 gives 2, -1 to 3 gives 3 and -5 to -2 gives -2.
        float d = s.front >= point.z ? s.front : s.back;
        hits.push_back({s.collider, d, std::fabs(d - point.z)});
    }
    std::sort(hits.begin(), hits.end(), [](const PointHit& a, const PointHit& b) {
        return a.depth < b.depth || (a.depth == b.depth && a.collider->id() < b.collider->id());
    });
    return hits;
}

// For an origin at z = 0 and hits at -3, -1, 2 and 5 the result is 2; with just -3 and -1 it is
// -1.
std::optional<PointHit> PhysicsWorld::WheelRay(Vec3 origin, unsigned mask, bool hitTriggers) {
    std::vector<PointHit> hits = QueryPoint(origin, mask, hitTriggers);
    // Hits are sorted by depth: the first at or behind the origin is the
    // nearest along +depth; failing that the last in front of it.
    for (const PointHit& h : hits)
        if (h.depth >= origin.z) return h;
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        if (it->depth < origin.z) return *it;
    return std::nullopt;
}

// Goes through For, as do the two below, so a query on a scene without physics creates its world
// and installs the step hook.
std::optional<RaycastHit> Physics::Raycast(Scene& scene, Vec2 origin, Vec2 direction,
                                           float maxDistance, unsigned mask) {
    return PhysicsWorld::For(scene).Raycast(origin, direction, maxDistance, mask);
}

std::optional<PointHit> Physics::WheelRay(Scene& scene, Vec3 origin, unsigned mask) {
    return PhysicsWorld::For(scene).WheelRay(origin, mask);
}

std::vector<PointHit> Physics::QueryPoint(Scene& scene, Vec3 point, unsigned mask) {
    return PhysicsWorld::For(scene).QueryPoint(point, mask);
}

}  // namespace dg
