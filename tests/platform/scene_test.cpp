/*
 * Runs small scenes frame by frame and checks when behaviour hooks are called, what holding,
 * switching off and destroying do to them, and how transforms combine through parents. Recorder
 * writes its hook calls to the global g_events, so the order across several behaviours can be read
 * from one list. Creation hooks of active nodes run as soon as the nodes are made, while start,
 * frame and destroy hooks wait for Frame(). Tests clear the list again after set-up to leave only
 * the calls they are about. The transform tests need neither frames nor the fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/game_clock.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

using testing::SceneFixture;

std::vector<std::string> g_events;

// Logs its hooks as label and hook name, so that two recorders in one scene can be told apart.
class Recorder : public Behaviour {
  public:
    explicit Recorder(std::string n) : label(std::move(n)) {}
    std::string label;
    void OnCreate() override { g_events.push_back(label + ".create"); }
    void OnStart() override { g_events.push_back(label + ".start"); }
    void OnFrame() override { g_events.push_back(label + ".frame"); }
    void OnPhysics() override { g_events.push_back(label + ".physics"); }
    void OnLateFrame() override { g_events.push_back(label + ".late"); }
    void OnDestroy() override { g_events.push_back(label + ".destroy"); }
};

class HookOrder : public SceneFixture {
  protected:
    HookOrder() { g_events.clear(); }
};

TEST_F(HookOrder, CreationHooksOfATemplateRunBeforeAnyStart) {
    Template t{"root", [](Node& root) {
                   root.AddBehaviour<Recorder>("a");
                   root.CreateChild("child")->AddBehaviour<Recorder>("b");
                   // Nothing runs while the subtree is still being built.
                   EXPECT_TRUE(g_events.empty());
               }};
    scene->Instantiate(t);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.create", "b.create"}));
    // The stages run across the whole scene: both starts, then both frames, then both late hooks,
    // with the parent's behaviour first in each.
    Frame();
    std::vector<std::string> expected{"a.create", "b.create", "a.start", "b.start",
                                      "a.frame",  "b.frame",  "a.late",  "b.late"};
    EXPECT_EQ(g_events, expected);  // 1/60 s is less than one physics step
}

TEST_F(HookOrder, PhysicsTicksFollowAccumulatedTime) {
    scene->CreateNode("n")->AddBehaviour<Recorder>("r");
    g_events.clear();
    int physics = 0;
    // One frame is only 0.83 of a tick, so the remainder has to carry over: ten of the sixty
    // frames run no physics.
    for (int i = 0; i < 60; ++i) {
        Frame();
        physics += loop->lastPhysicsTicks();
    }
    EXPECT_EQ(physics, 50);  // one second at 0.02 s per tick
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.frame"), 60);
}

// A held world: its behaviours and routines stand still, the rest goes on,
// and on release the clock is back where the hold found it.
TEST_F(HookOrder, AHoldStandsTheHeldStillAndPutsTheClockBack) {
    Node* world = scene->CreateNode("world");
    world->AddBehaviour<Recorder>("w");
    scene->CreateNode("ui")->AddBehaviour<Recorder>("u");
    int steps = 0;
    // Captures live in the closure and not in the coroutine's frame, so counting must be a named
    // variable that outlasts the routine's last step.
    auto counting = [&]() -> Routine {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    };
    // Started on the recorder, so that the hold on world stops the routine as well.
    world->GetBehaviour<Recorder>()->StartRoutine(counting());
    scene->held = [world](const Behaviour& b) { return &b.node() == world; };
    // Seven frames make 0.1167 s: five ticks and about 0.0167 s over. The accumulator compared
    // below is therefore not simply zero.
    Frames(7);
    // Asked for between frames (or inside one): held from the next frame on.
    const double heldAt = GameClock::FrameTime(), heldPhysics = GameClock::PhysicsTime();
    const double accumulator = loop->accumulator();
    GameClock::Hold();
    g_events.clear();
    const int stepsBefore = steps;
    // At 1/45 s a frame is longer than a 0.02 s tick, so physics would run in each of these if it
    // were not held.
    for (int i = 0; i < 30; ++i) {
        Frame(1.0f / 45);
        EXPECT_EQ(loop->lastPhysicsTicks(), 0);
    }
    EXPECT_TRUE(GameClock::Holding());
    EXPECT_EQ(steps, stepsBefore);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "w.frame"), 0);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "u.frame"), 30);
    EXPECT_GT(GameClock::FrameTime(), heldAt);  // the interface's time moves
    EXPECT_EQ(GameClock::WorldTime(), heldAt);
    EXPECT_EQ(GameClock::PhysicsTime(), heldPhysics);
    EXPECT_EQ(loop->accumulator(), accumulator);
    GameClock::Release();
    Frame(1.0f / 60);
    EXPECT_FALSE(GameClock::Holding());
    // The 30 held frames, 0.67 s in all, leave no trace. The comparison is exact, so the clock
    // must resume from the very value it had at the hold.
    EXPECT_EQ(GameClock::FrameTime(), heldAt + 1.0f / 60);
    EXPECT_EQ(steps, stepsBefore + 1);
    // The predicate keeps a bare pointer to world, so it is removed before the scene goes.
    scene->held = nullptr;
}

TEST_F(HookOrder, AStallIsCappedAtTheMaximumDelta) {
    // Five seconds count as a third of one: 0.3333 / 0.02 = 16.67, so 16 whole ticks run.
    Frame(5.0f);
    EXPECT_NEAR(GameClock::Time(), 1.0f / 3.0f, 1e-6);
    EXPECT_EQ(loop->lastPhysicsTicks(), 16);
}

TEST_F(HookOrder, DestructionIsDeferredToTheEndOfTheFrame) {
    Node* n = scene->CreateNode("doomed");
    n->AddBehaviour<Recorder>("d");
    n->CreateChild("kid")->AddBehaviour<Recorder>("k");
    Frame();
    g_events.clear();
    // Tells whether the node still exists without keeping it in existence; after the frame n
    // itself must not be used.
    Ref<Node> ref(n);
    n->Destroy();
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_FALSE(n->isAlive());
    Frame();
    EXPECT_FALSE(ref);
    // It no longer ticks once destruction is asked for.
    EXPECT_EQ(g_events, (std::vector<std::string>{"d.destroy", "k.destroy"}));
    EXPECT_EQ(scene->nodeCount(), 0u);
    EXPECT_EQ(scene->behaviourCount(), 0u);
}

TEST_F(HookOrder, InactiveNodesNeitherCreateNorTickUntilActivated) {
    Node* parent = scene->CreateNode("p");
    parent->SetActive(false);
    parent->CreateChild("c")->AddBehaviour<Recorder>("c");
    Frame();
    EXPECT_TRUE(g_events.empty());
    parent->SetActive(true);
    Frame();
    // This second frame brings the time to 0.0333 s, past the first tick at 0.02 s, so a physics
    // call is logged that the test is not about.
    std::erase(g_events, "c.physics");
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.create", "c.start", "c.frame", "c.late"}));
    g_events.clear();
    parent->SetActive(false);
    Frame();
    // Switching the parent off stops the child's hooks and logs no destroy.
    EXPECT_TRUE(g_events.empty());
}

TEST_F(HookOrder, DisabledBehavioursLeaveTheTickLists) {
    auto* r = scene->CreateNode("n")->AddBehaviour<Recorder>("r");
    Frame();
    EXPECT_EQ(scene->tickingCount(), 1u);
    r->SetEnabled(false);
    // The list shrinks within SetEnabled, without waiting for a frame.
    EXPECT_EQ(scene->tickingCount(), 0u);
    g_events.clear();
    Frame();
    EXPECT_TRUE(g_events.empty());
}

struct Marker : Behaviour {};
// Not added to any node, so a search for it has to give null.
struct OtherMarker : Behaviour {};

// A behaviour is no longer alive from the moment its node, or one above it,
// is asked to go, however it came to be on that node.
TEST_F(HookOrder, BehavioursDieWithTheirNodeAtOnce) {
    struct Case {
        const char* how;
        std::function<Behaviour*(Node* doomed)> place;  // before or after the destroy
        bool afterDestroy;
    };
    const Case cases[] = {
        {"on the node", [](Node* n) { return n->AddBehaviour<Marker>(); }, false},
        {"on a child", [](Node* n) { return n->CreateChild("c")->AddBehaviour<Marker>(); }, false},
        {"added to it after", [](Node* n) { return n->AddBehaviour<Marker>(); }, true},
        {"on a child made after",
         [](Node* n) { return n->CreateChild("c")->AddBehaviour<Marker>(); }, true},
    };
    for (const Case& c : cases) {
        Node* doomed = scene->CreateNode("doomed");
        auto* bystander = scene->CreateNode("bystander")->AddBehaviour<Marker>();
        Behaviour* b = c.afterDestroy ? nullptr : c.place(doomed);
        if (b) {
            EXPECT_TRUE(b->isAlive()) << c.how;
        }
        doomed->Destroy();
        // A node asked to go still takes behaviours and children until the frame ends, but they
        // are dead from the start.
        if (!b) b = c.place(doomed);
        // Has to be read before Frame(), which frees the behaviour along with its node.
        EXPECT_FALSE(b->isAlive()) << c.how;
        EXPECT_TRUE(bystander->isAlive()) << c.how;
        Frame();
        // The bystander goes too, so that the next case starts with an empty scene.
        bystander->node().Destroy();
        Frame();
    }
}

TEST_F(HookOrder, FindByTypeReturnsTheFirstLiveOneInCreationOrder) {
    Node* a = scene->CreateNode("a");
    auto* first = a->AddBehaviour<Marker>();
    auto* second = scene->CreateNode("b")->AddBehaviour<Marker>();
    EXPECT_EQ(scene->FindFirst<Marker>(), first);
    EXPECT_EQ(scene->FindFirst<OtherMarker>(), nullptr);
    a->Destroy();
    // The search passes over the destroyed node at once, though no frame has run and it still
    // exists.
    EXPECT_EQ(scene->FindFirst<Marker>(), second);
}

TEST(Transforms, WorldTransformComposesParents) {
    Scene scene;
    Node* parent = scene.CreateNode("parent");
    parent->localPosition = {10, 0, -1};
    parent->localRotation = 90;
    parent->localScale = {2, 2, 1};
    Node* child = parent->CreateChild("child");
    child->localPosition = {1, 0, -0.5f};
    // Scale, then rotation, then position: (1, 0) doubled is (2, 0), turned by 90 degrees (0, 2),
    // moved by 10 in x (10, 2). In z, -1 and -0.5 add up to -1.5.
    Vec3 w = child->WorldPosition();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    EXPECT_NEAR(w.z, -1.5, 1e-5);
    EXPECT_NEAR(child->WorldRotation(), 90, 1e-5);

    // The setter has to undo the parent's transform: the world origin is (0, 5) in the parent's
    // space.
    child->SetWorldPosition({0, 0, 0});
    EXPECT_NEAR(child->WorldPosition().x, 0, 1e-5);
    EXPECT_NEAR(child->WorldPosition().y, 0, 1e-5);

    // Re-parenting keeps the world position unless asked otherwise.
    Node* other = scene.CreateNode("other");
    other->localPosition = {5, 5, 0};
    // The new parent is neither turned nor scaled, so the child's local values must change, to
    // (-5, -5) and 90 degrees, for it to stay where it was.
    child->SetParent(other);
    EXPECT_NEAR(child->WorldPosition().x, 0, 1e-4);
    EXPECT_NEAR(child->WorldPosition().y, 0, 1e-4);
    EXPECT_NEAR(child->WorldRotation(), 90, 1e-4);
}

TEST(Transforms, SiblingOrderMoves) {
    Scene scene;
    Node* root = scene.CreateNode("root");
    Node* a = root->CreateChild("a");
    Node* b = root->CreateChild("b");
    root->CreateChild("c");
    // The order becomes b, c, a: those behind the moved node each step forward by one.
    a->SetAsLastSibling();
    EXPECT_EQ(root->child(2), a);
    EXPECT_EQ(b->siblingIndex(), 0);
    EXPECT_EQ(root->Find("c"), root->child(1));
}

}  // namespace
}  // namespace dg
