#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/layers.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/triangle_index.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

// The counters add up over the whole run, while lastOther and lastContacts keep only the latest
// event. A trigger leaves lastContacts as it was.
struct Recorder : Behaviour {
    int triggers = 0, collisions = 0, lastContacts = 0;
    std::string lastOther;
    void OnTriggerEnter(Collider& other) override {
        ++triggers;
        lastOther = other.node().name;
    }
    void OnCollisionBegin(const Collision& c) override {
        ++collisions;
        lastContacts = c.contactCount;
        lastOther = c.collider->node().name;
    }
};

// A unit square of two triangles at local depth `z`.
std::shared_ptr<Mesh> Square(float x0, float y0, float x1, float y1, float z = 0) {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    // Both triangles share the edge from corner 0 to corner 2, so a probe at (1, 1) in a square
    // starting at (0, 0) falls exactly on that seam and must still hit.
    m->triangles = {0, 1, 2, 2, 3, 0};
    return m;
}

class PhysicsTest : public testing::SceneFixture {
  protected:
    // The layer matrix is static and outlives a test, so it is reset on both sides: a pair
    // switched off in one test must not let bodies pass in the next.
    PhysicsTest() { LayerMatrix::Reset(); }
    ~PhysicsTest() override { LayerMatrix::Reset(); }

    // `at` is the centre of the box. It gets no RigidBody, so it stays where it is put; Mover adds
    // one.
    Node* Box(const char* name, Vec2 at, Vec2 size, bool trigger = false) {
        Node* n = scene->CreateNode(name);
        n->localPosition = Vec3(at, 0);
        auto* box = n->AddBehaviour<BoxCollider>();
        box->size = Vec3(size, 1);
        box->isTrigger = trigger;
        return n;
    }
    Node* Mover(const char* name, Vec2 at, Vec2 velocity) {
        Node* n = Box(name, at, {1, 1});
        auto* rb = n->AddBehaviour<RigidBody>();
        rb->SetVelocity(velocity);
        return n;
    }
    // `z` is the node's depth, on top of any depth in the mesh itself. Refresh comes after mesh
    // and blocking are assigned so that the collider takes up both.
    MeshCollider* MeshAt(const char* name, std::shared_ptr<Mesh> mesh, float z, bool blocking,
                         const char* layer = "Terrain") {
        Node* n = scene->CreateNode(name);
        n->localPosition = {0, 0, z};
        n->layer = Layers::Get(layer);
        auto* m = n->AddBehaviour<MeshCollider>();
        m->mesh = std::move(mesh);
        m->blocking = blocking;
        m->Refresh();
        return m;
    }
};

TEST_F(PhysicsTest, TriggerEnterReachesBothNodesOnce) {
    Node* gate = Box("gate", {5, 0}, {1, 4}, true);
    auto* gateRec = gate->AddBehaviour<Recorder>();
    Node* car = Mover("car", {0, 0}, {10, 0});
    auto* carRec = car->AddBehaviour<Recorder>();
    // At 10 units a second the car enters the gate and leaves it again within the run, and the
    // whole passage counts as one enter.
    Run(1.0);
    EXPECT_EQ(gateRec->triggers, 1);
    EXPECT_EQ(carRec->triggers, 1);
    EXPECT_EQ(carRec->lastOther, "gate");
    EXPECT_EQ(gateRec->collisions, 0);
    EXPECT_GT(car->localPosition.x, 5.0f);  // a trigger does not stop it
}

TEST_F(PhysicsTest, CollisionBeginCarriesContactCountAndStops) {
    Node* wall = Box("wall", {5, 0}, {1, 4});
    auto* wallRec = wall->AddBehaviour<Recorder>();
    Node* crate = Mover("crate", {0, 0}, {10, 0});
    Run(1.0);
    EXPECT_EQ(wallRec->collisions, 1);
    EXPECT_EQ(wallRec->lastContacts, 2);  // a face against a face
    EXPECT_EQ(wallRec->lastOther, "crate");
    // The wall's near face is at 4.5 and the crate reaches 0.5 ahead of its centre, so it should
    // stop near 4; the limit leaves some slack.
    EXPECT_LT(crate->localPosition.x, 4.6f);
}

TEST_F(PhysicsTest, LayerMatrixLetsBodiesPass) {
    Node* wall = Box("wall", {5, 0}, {1, 4});
    wall->layer = Layers::Get("Wall");
    Node* shot = Mover("shot", {0, 0}, {10, 0});
    shot->layer = Layers::Get("FriendlyProjectile");
    LayerMatrix::SetCollision(wall->layer, shot->layer, false);
    Run(1.0);
    // A blocked shot would stop near 4. Beyond 6 it is clear of the wall's far side, so 7 proves
    // it went through.
    EXPECT_GT(shot->localPosition.x, 7.0f);
}

TEST_F(PhysicsTest, KinematicBodyMovesByItsVelocity) {
    Node* n = scene->CreateNode("platform");
    auto* rb = n->AddBehaviour<RigidBody>();
    rb->type = BodyType::KINEMATIC;
    rb->SetVelocity({0, 2});
    n->AddBehaviour<BoxCollider>();
    Run(1.0);
    EXPECT_NEAR(n->localPosition.y, 2.0f, 0.05f);
}

TEST_F(PhysicsTest, RaycastFindsFirstHitOnMask) {
    Node* near = Box("near", {3, 0}, {1, 1});
    near->layer = Layers::Get("Car");
    Node* far = Box("far", {6, 0}, {1, 1});
    far->layer = Layers::Get("Wall");
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    auto all = w.Raycast({0, 0}, {1, 0}, 20, Physics::ALL_LAYERS);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->collider->node().name, "near");
    // The box is centred at 3 and 1 wide, so its near face is at 2.5.
    EXPECT_NEAR(all->point.x, 2.5f, 1e-3f);
    EXPECT_NEAR(all->distance, 2.5f, 1e-3f);
    auto walls = w.Raycast({0, 0}, {1, 0}, 20, Layers::Mask("Wall"));
    ASSERT_TRUE(walls);
    EXPECT_EQ(walls->collider->node().name, "far");
    // A ray of length 2 ends before the face at 2.5, and one without a direction gives no hit.
    EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, 2, Physics::ALL_LAYERS));
    EXPECT_FALSE(w.Raycast({0, 0}, {0, 0}, 20, Physics::ALL_LAYERS));
}

TEST_F(PhysicsTest, BlockingMeshStopsRaysAndBodiesButFlatTerrainDoesNot) {
    // The ground lies under the whole path, so a hit on it would come before the wall. Being
    // non-blocking, it must not count.
    MeshAt("ground", Square(-10, -10, 30, 10), 0, false);
    MeshAt("wall", Square(5, -2, 6, 2), -0.3f, true, "Wall");
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    auto hit = w.Raycast({0, 0}, {1, 0}, 20, Physics::ALL_LAYERS);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->node().name, "wall");
    EXPECT_NEAR(hit->point.x, 5.0f, 1e-3f);
    Node* crate = Mover("crate", {0, 0}, {10, 0});
    Run(1.0);
    EXPECT_LT(crate->localPosition.x, 5.0f);
}

TEST_F(PhysicsTest, WheelRayTakesNearestAlongDepthThenBehind) {
    MeshAt("diagonal", Square(0, 0, 4, 4), 0, false);
    MeshAt("rounded", Square(0, 0, 4, 4), -0.05f, false);
    MeshAt("above", Square(0, 0, 4, 4), -2, false);
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    struct Case {
        Vec3 origin;
        const char* expected;
    } cases[] = {
        {{1, 1, -1}, "rounded"},       // in front of both floors: the nearer one
        {{1, 1, -0.02f}, "diagonal"},  // between them: along +depth first
        {{1, 1, 1}, "diagonal"},       // behind everything: the nearest along -depth
        {{1, 1, -3}, "above"},
    };
    // The floors lie at depths 0, -0.05 and -2. From -1, going along +depth meets -0.05 before 0.
    // From 1 nothing lies further that way, so the ray turns back and meets 0 first. From -3 the
    // floor at -2 comes first.
    for (const Case& c : cases) {
        auto hit = w.WheelRay(c.origin, Physics::ALL_LAYERS);
        ASSERT_TRUE(hit) << c.expected;
        EXPECT_EQ(hit->collider->node().name, c.expected);
    }
    // The first point is outside the 4 x 4 squares; the second is over them, but they are on the
    // Terrain layer.
    EXPECT_FALSE(w.WheelRay({10, 10, -1}, Physics::ALL_LAYERS));
    EXPECT_FALSE(w.WheelRay({1, 1, -1}, Layers::Mask("Boss")));
}

TEST_F(PhysicsTest, MeshColliderFollowsItsMovingNode) {
    MeshCollider* m = MeshAt("deck", Square(0, 0, 2, 2), 0, false);
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    EXPECT_TRUE(w.WheelRay({1, 1, -1}, Physics::ALL_LAYERS));
    m->node().localPosition = {30, 0, 0};
    // No frame runs between the move and the queries, so this call brings the node's new place
    // into the world; the same goes for its active state below.
    w.SyncTransforms();
    EXPECT_FALSE(w.WheelRay({1, 1, -1}, Physics::ALL_LAYERS));
    EXPECT_TRUE(w.WheelRay({31, 1, -1}, Physics::ALL_LAYERS));
    m->node().SetActive(false);
    w.SyncTransforms();
    EXPECT_FALSE(w.WheelRay({31, 1, -1}, Physics::ALL_LAYERS));
}

// Moves its node up by `speed` on every physics step, as the boss band
// follows the car.
struct Climber : Behaviour {
    float speed = 0;
    void OnPhysics() override { node().localPosition.y += speed * 0.02f; }
};

// A solid outline that moves on every step is kept out of Box2D's broad
// phase while no body that could touch it is near; rays must still meet it
// where it stands, and bodies must still be stopped by it.
class MovingOutlineTest : public PhysicsTest {
  protected:
    // A wall at x 10..12, y 0..top on the "Boss" layer, climbing at 3 per second.
    MeshCollider* Band(float top = 2) {
        MeshCollider* m = MeshAt("band", Square(10, 0, 12, top), 0, true, "Boss");
        m->node().AddBehaviour<Climber>()->speed = 3;
        return m;
    }
};

TEST_F(MovingOutlineTest, RaysMeetItWhereItStandsWithNoBodyNear) {
    MeshCollider* band = Band();
    Run(1.0);
    const float y = band->node().localPosition.y;
    ASSERT_GT(y, 2.5f);
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    struct Case {
        Vec2 from, direction;
        unsigned mask;
        const char* expected;  // null: no hit
        float distance;
    } cases[] = {
        {{0, y + 1}, {1, 0}, Physics::ALL_LAYERS, "band", 10},
        {{20, y + 1}, {-1, 0}, Physics::ALL_LAYERS, "band", 8},
        {{11, y + 10}, {0, -1}, Layers::Mask("Boss"), "band", 8},
        {{0, y + 1}, {1, 0}, Layers::Mask("Wall"), nullptr, 0},  // not on the mask
        {{0, 1}, {1, 0}, Physics::ALL_LAYERS, nullptr, 0},       // where it stood at first
    };
    for (const Case& c : cases) {
        auto hit = w.Raycast(c.from, c.direction, 30, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(hit) << c.from.x << "," << c.from.y;
            continue;
        }
        ASSERT_TRUE(hit) << c.from.x << "," << c.from.y;
        EXPECT_EQ(hit->collider->node().name, c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    }
}

TEST_F(MovingOutlineTest, BodiesThatCollideWithItAreStoppedAtAnySpeed) {
    // From slow to the fastest Box2D moves a body (2 units a step, the
    // wall's width): the outline must be in the broad phase before the body
    // reaches it.
    for (float speed : {5.0f, 60.0f, 100.0f}) {
        MeshCollider* band = Band(40);
        Node* shot = Mover("shot", {-10, 20}, {speed, 0});
        auto* rec = shot->AddBehaviour<Recorder>();
        Run(30 / speed);
        EXPECT_EQ(rec->collisions, 1) << speed;
        EXPECT_EQ(rec->lastOther, "band") << speed;
        EXPECT_LT(shot->localPosition.x, 10.0f) << speed;
        band->node().Destroy();
        shot->Destroy();
        Run(0.05);
    }
}

TEST_F(MovingOutlineTest, BodiesOnLayersItDoesNotCollideWithPassThrough) {
    MeshCollider* band = Band(40);
    Node* shot = Mover("shot", {0, 20}, {30, 0});
    shot->layer = Layers::Get("Car");
    LayerMatrix::SetCollision(shot->layer, band->node().layer, false);
    auto* rec = shot->AddBehaviour<Recorder>();
    Run(1.0);
    EXPECT_EQ(rec->collisions, 0);
    EXPECT_GT(shot->localPosition.x, 20.0f);
}

// Three 2 by 2 blocks at x 10, 20 and 30, far enough apart to lie in
// patches of their own when the outline is cut.
std::shared_ptr<Mesh> ThreeBlocks() {
    auto m = std::make_shared<Mesh>();
    for (float x : {10.0f, 20.0f, 30.0f}) {
        const auto base = static_cast<uint32_t>(m->vertices.size());
        m->vertices.insert(m->vertices.end(), {{x, 0, 0}, {x + 2, 0, 0}, {x + 2, 2, 0}, {x, 2, 0}});
        m->triangles.insert(m->triangles.end(),
                            {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    return m;
}

// A band that moved and stopped, with a body resting by its first block: the
// part of the outline near the body is in the broad phase, the rest is not,
// and each must answer rays and stop bodies where the band stands.
class PartlyInOutlineTest : public MovingOutlineTest {
  protected:
    PartlyInOutlineTest() {
        band = MeshAt("band", ThreeBlocks(), 0, true, "Boss");
        auto* climber = band->node().AddBehaviour<Climber>();
        climber->speed = 3;
        Run(1.0);
        climber->speed = 0;
        y = band->node().localPosition.y;
        Mover("guard", {11, y + 3}, {0, 0});
        Run(0.1);
    }
    MeshCollider* band = nullptr;
    float y = 0;
};

TEST_F(PartlyInOutlineTest, RaysMeetTheEdgesInAndOut) {
    ASSERT_GT(y, 2.5f);
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    struct Case {
        Vec2 from, direction;
        const char* expected;
        float distance;
    } cases[] = {
        {{0, y + 1}, {1, 0}, "band", 10},    // the first block, by the guard
        {{25, y + 1}, {-1, 0}, "band", 3},   // the second from between
        {{40, y + 1}, {-1, 0}, "band", 8},   // the third from beyond
        {{31, y + 10}, {0, -1}, "band", 8},  // the third's top
        {{11, y + 10}, {0, -1}, "guard", 6.5f}, {{5, y + 1}, {0, 1}, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto hit = w.Raycast(c.from, c.direction, 50, Physics::ALL_LAYERS);
        if (!c.expected) {
            EXPECT_FALSE(hit) << c.from.x << "," << c.from.y;
            continue;
        }
        ASSERT_TRUE(hit) << c.from.x << "," << c.from.y;
        EXPECT_EQ(hit->collider->node().name, c.expected) << c.from.x << "," << c.from.y;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.from.x << "," << c.from.y;
    }
}

TEST_F(PartlyInOutlineTest, ABodyFarFromTheGuardIsStoppedAndTheBandLeavesNoBodies) {
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    Node* shot = Mover("shot", {45, y + 1}, {-30, 0});
    auto* rec = shot->AddBehaviour<Recorder>();
    Run(1.0);
    EXPECT_EQ(rec->collisions, 1);
    EXPECT_EQ(rec->lastOther, "band");
    EXPECT_GT(shot->localPosition.x, 32.0f);
    const size_t withBand = w.bodyCount();
    band->node().Destroy();
    Frames(2);
    EXPECT_EQ(w.bodyCount(), 2u) << "of " << withBand;  // the guard and the shot
}

// Colliders that stood still for a while follow a move of a node above them,
// and back to the very place they came from.
TEST_F(PhysicsTest, StillCollidersFollowAMoveOfTheirParent) {
    struct Case {
        const char* what;
        std::function<void(Node*)> move;
        Vec2 deck, post;  // where each stands after the move
    };
    const Case cases[] = {
        {"shifted",
         [](Node* n) {
             n->localPosition = {40, 0, 0};
         },
         {41, 1},
         {45.5f, 0.5f}},
        {"turned", [](Node* n) { n->localRotation = 180; }, {-1, -1}, {-5.5f, -0.5f}},
        {"scaled",
         [](Node* n) {
             n->localScale = {3, 3, 1};
         },
         {4.5f, 4.5f},
         {16.5f, 1.5f}},
    };
    for (const Case& c : cases) {
        Node* group = scene->CreateNode("group");
        MeshCollider* deck = MeshAt("deck", Square(0, 0, 2, 2), 0, false);
        deck->node().SetParent(group, false);
        Node* post = Box("post", {5.5f, 0.5f}, {1, 1});
        post->SetParent(group, false);
        PhysicsWorld& w = PhysicsWorld::For(*scene);
        for (int i = 0; i < 3; ++i) w.SyncTransforms();
        auto at = [&](Vec2 p, const char* name) {
            for (const PointHit& h : w.QueryPoint({p.x, p.y, -1}, Physics::ALL_LAYERS))
                if (h.collider->node().name == name) return true;
            return false;
        };
        ASSERT_TRUE(at({1, 1}, "deck")) << c.what;
        ASSERT_TRUE(at({5.5f, 0.5f}, "post")) << c.what;
        const Vec3 position = group->localPosition, scale = group->localScale;
        const float rotation = group->localRotation;
        c.move(group);
        w.SyncTransforms();
        EXPECT_TRUE(at(c.deck, "deck")) << c.what;
        EXPECT_TRUE(at(c.post, "post")) << c.what;
        EXPECT_FALSE(at({5.5f, 0.5f}, "post")) << c.what;
        group->localPosition = position;
        group->localRotation = rotation;
        group->localScale = scale;
        w.SyncTransforms();
        EXPECT_TRUE(at({1, 1}, "deck")) << c.what << ", back";
        EXPECT_TRUE(at({5.5f, 0.5f}, "post")) << c.what << ", back";
        group->Destroy();
        Frame();
    }
}

TEST_F(PhysicsTest, DegenerateShapesAreLeftOutWithoutAborting) {
    Node* n = scene->CreateNode("flat");
    auto* poly = n->AddBehaviour<PolygonCollider>();
    // Three points on one line enclose no area. The query below is made at (1, 0), right on that
    // line, where the polygon would answer if it had been given a shape.
    poly->points = {{0, 0}, {1, 0}, {2, 0}};
    Node* b = scene->CreateNode("zero");
    b->AddBehaviour<BoxCollider>()->size = {0, 0, 0};
    auto empty = std::make_shared<Mesh>();
    MeshAt("nothing", empty, 0, true, "Wall");
    Run(0.1);
    for (const PointHit& h : PhysicsWorld::For(*scene).QueryPoint({1, 0, -1}, Physics::ALL_LAYERS))
        EXPECT_NE(h.collider->node().name, "flat");
}

TEST_F(PhysicsTest, DestroyedCollidersLeaveTheWorld) {
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    // Counted before anything is added, so bodies the world already holds do not matter. The box
    // without a RigidBody and the mesh collider count as bodies too, hence the 3.
    size_t bodies = w.bodyCount();
    Node* a = Mover("a", {0, 0}, {1, 0});
    Node* b = Box("b", {4, 0}, {1, 1});
    MeshAt("c", Square(0, 0, 1, 1), 0, true, "Wall");
    Frames(2);
    EXPECT_EQ(w.bodyCount(), bodies + 3);
    a->Destroy();
    b->Destroy();
    scene->FindNode("c")->Destroy();
    Frames(2);
    EXPECT_EQ(w.bodyCount(), bodies);
    EXPECT_EQ(w.colliderCount(), 0u);
}

// Colliders showing one unchanging mesh share its index: each answers at its
// own place, one going away or turning off leaves the others whole, and one
// given a mesh of its own answers for that mesh alone.
TEST_F(PhysicsTest, CollidersOfOneMeshShareItsIndex) {
    auto deck = Square(0, 0, 2, 2);
    auto index = std::make_shared<TriangleIndex>();
    std::vector<MeshCollider*> decks;
    for (int k = 0; k < 3; ++k) {
        MeshCollider* m = MeshAt("deck", deck, 0, true, "Wall");
        // The decks span 0 to 2, 10 to 12 and 20 to 22, so the probes at 1, 11 and 21 each meet a
        // different one.
        m->node().localPosition = {10.0f * k, 0, 0};
        m->ShareIndex(index);
        decks.push_back(m);
    }
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    w.SyncTransforms();
    EXPECT_TRUE(index->BuiltFrom(*deck));
    auto on = [&](float x) { return w.WheelRay({x, 1, -1}, Physics::ALL_LAYERS).has_value(); };
    for (float x : {1.0f, 11.0f, 21.0f}) EXPECT_TRUE(on(x)) << x;
    // The ray starts 3 before `x` and is 5 long: for 20 it runs from 17 to 22 and can meet only
    // the third deck.
    auto blocked = [&](float x) {
        auto hit = w.Raycast({x - 3, 1}, {1, 0}, 5, Physics::ALL_LAYERS);
        return hit.has_value();
    };
    EXPECT_TRUE(blocked(20));

    decks[0]->node().Destroy();
    decks[1]->node().SetActive(false);
    Frames(2);
    EXPECT_FALSE(on(1));
    EXPECT_FALSE(on(11));
    EXPECT_TRUE(on(21));
    EXPECT_TRUE(blocked(20));

    decks[2]->mesh = Square(0, 0, 6, 2);
    // The shared index describes the old mesh and still serves deck 1, so this collider lets go of
    // it before Refresh takes up the new mesh.
    decks[2]->ShareIndex(nullptr);
    decks[2]->Refresh();
    decks[1]->node().SetActive(true);
    w.SyncTransforms();
    // The new mesh spans 20 to 26. Had deck 1 taken it too, it would span 10 to 16 and answer at
    // 15.
    EXPECT_TRUE(on(25));   // the new mesh
    EXPECT_FALSE(on(15));  // the shared mesh is still 2 wide
    EXPECT_TRUE(on(11));
}

// Each scene has a world of its own, reached through the scene that asks,
// whichever scene is current: two worlds in one process never meet.
TEST_F(PhysicsTest, EveryScenesQueriesSeeOnlyItsOwnColliders) {
    Box("Here", {0, 0}, {2, 2});
    Frame();
    auto other = std::make_unique<Scene>();  // now the current scene
    Node* there = other->CreateNode("There");
    there->localPosition = {10, 0, 0};
    there->AddBehaviour<BoxCollider>()->size = {2, 2, 1};
    other->RunPendingStarts();
    ASSERT_NE(PhysicsWorld::Find(*scene), PhysicsWorld::Find(*other));
    EXPECT_EQ(PhysicsWorld::For(*scene).colliderCount(), 1u);
    EXPECT_EQ(PhysicsWorld::For(*other).colliderCount(), 1u);
    auto mine = Physics::QueryPoint(*scene, {10, 0, -1}, Physics::ALL_LAYERS);
    EXPECT_TRUE(mine.empty());
    auto theirs = Physics::QueryPoint(*other, {10, 0, -1}, Physics::ALL_LAYERS);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0].collider->node().name, "There");
    auto hit = Physics::Raycast(*scene, {-5, 0}, {1, 0}, 100, Physics::ALL_LAYERS);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->node().name, "Here");
    other.reset();
    EXPECT_TRUE(Physics::WheelRay(*scene, {0, 0, -1}, Physics::ALL_LAYERS));
}

}  // namespace
}  // namespace dg
