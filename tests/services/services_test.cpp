/*
 * Runs small game services against a live scene: a lock, a cached lookup, the back key's handler,
 * routines run in parallel and the firing of a template. Apart from the lock test, the tests share
 * one scene fixture: they create nodes, change keys or destroy owners, and then step the scene
 * with Frame(), which is when handlers answer and routines move on. The recurring question is
 * lifetime, that is, what a service does once the object it was given has died.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/physics/rigid_body.h"
#include "services/android_back_mapper.h"
#include "services/assets.h"
#include "services/fetcher.h"
#include "services/lock.h"
#include "services/parallel.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

using testing::SceneFixture;

TEST(LockTest, SecondCallerGivesUpUntilRelease) {
    Lock lock;
    // GetLock tells whether the lock was already taken: false means this caller now holds it, true
    // means give up.
    EXPECT_FALSE(lock.GetLock());
    EXPECT_TRUE(lock.GetLock());
    EXPECT_TRUE(lock.GetLock());
    lock.Release();
    EXPECT_FALSE(lock.GetLock());
}

struct Car : Behaviour {};

class Services : public SceneFixture {};

TEST_F(Services, FetcherCachesUntilTheObjectDies) {
    Fetcher<Car> fetch;
    // A lookup that finds nothing is not remembered, so the Get after car1 appears finds it.
    EXPECT_EQ(fetch.Get(), nullptr);
    Car* first = scene->CreateNode("car1")->AddBehaviour<Car>();
    EXPECT_EQ(fetch.Get(), first);
    Car* second = scene->CreateNode("car2")->AddBehaviour<Car>();
    EXPECT_EQ(fetch.Get(), first);  // cached
    // No frame passes before the next Get: the cached pointer must count as dead at once and the
    // search start again.
    first->node().Destroy();
    EXPECT_EQ(fetch.Get(), second);
    second->node().Destroy();
    Frame();
    EXPECT_EQ(fetch.Get(), nullptr);
}

struct Owner : Behaviour {};

TEST_F(Services, BackKeyNewestMapWinsAndDiesWithItsOwner) {
    Owner* a = scene->CreateNode("a")->AddBehaviour<Owner>();
    Owner* b = scene->CreateNode("b")->AddBehaviour<Owner>();
    int first = 0, second = 0;
    AndroidBackMapper::Map(a, [&] { ++first; });
    AndroidBackMapper::Map(b, [&] { ++second; });
    Frame();
    Input::SetKey(Key::Escape, true);
    Frame();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The key has to be up for a frame, or setting it again would not count as a new press.
    Input::SetKey(Key::Escape, false);
    Frame();
    b->node().Destroy();
    Frame();
    Input::SetKey(Key::Escape, true);
    Frame();
    // Map replaces the earlier handler and does not stack on it: a is still alive, yet its handler
    // does not return when b dies.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);  // nobody answers until the next Map
}

// Maps a new handler from its frame tick when the back key goes down, as a
// page that opens on back and installs its own handler does.
struct MapsOnBack : Behaviour {
    int* count = nullptr;
    bool mapped = false;
    void OnFrame() override {
        // Without the mapped flag, the second press would install a new handler too, and that one
        // would not answer its own press either, so the count would stay at 0.
        if (!mapped && Input::GetKeyDown(Key::Escape)) {
            mapped = true;
            AndroidBackMapper::Map(this, [c = count] { ++*c; });
        }
    }
};

TEST_F(Services, AHandlerMappedDuringAPressDoesNotAnswerThatPress) {
    auto* m = scene->CreateNode("m")->AddBehaviour<MapsOnBack>();
    int count = 0;
    m->count = &count;
    Frame();
    Input::SetKey(Key::Escape, true);
    Frame();
    EXPECT_TRUE(m->mapped);
    EXPECT_EQ(count, 0);
    Input::SetKey(Key::Escape, false);
    Frame();
    Input::SetKey(Key::Escape, true);
    Frame();
    EXPECT_EQ(count, 1);
}

// With n = 0 the routine never waits and writes doneAt at once. The references are the test's
// locals, which must outlive the routine.
Routine WaitFrames(int n, int& doneAt, const int& frame) {
    for (int i = 0; i < n; ++i) co_await NextFrame();
    doneAt = frame;
}

Routine Outer(Behaviour* owner, int a, int b, int& doneA, int& doneB, int& doneBoth,
              const int& frame) {
    co_await IEnumeratorUtility::Parallel(owner, WaitFrames(a, doneA, frame),
                                          WaitFrames(b, doneB, frame));
    doneBoth = frame;
}

TEST_F(Services, ParallelFinishesWhenBothHave) {
    struct Case {
        int a, b;
    };
    for (Case c : {Case{2, 5}, Case{5, 2}, Case{0, 0}, Case{3, 3}}) {
        Owner* owner = scene->CreateNode("owner")->AddBehaviour<Owner>();
        int frame = 0, doneA = -1, doneB = -1, doneBoth = -1;
        owner->StartRoutine(Outer(owner, c.a, c.b, doneA, doneB, doneBoth, frame));
        // The number is set before each Frame(), so routines read the frame being run. The 0, 0
        // case expects 0, which needs StartRoutine to run up to the first wait by itself, before
        // this loop.
        for (frame = 1; frame <= 8; ++frame) Frame();
        EXPECT_EQ(doneA, c.a);
        EXPECT_EQ(doneB, c.b);
        // The outer routine may go on in the frame where the slower one ends or in the next: for 2
        // and 5, frame 5 or 6.
        EXPECT_GE(doneBoth, std::max(c.a, c.b)) << c.a << "," << c.b;
        EXPECT_LE(doneBoth, std::max(c.a, c.b) + 1) << c.a << "," << c.b;
        owner->node().Destroy();
        Frame();
    }
}

TEST_F(Services, ParallelEndsWhenItsOwnerDies) {
    Owner* owner = scene->CreateNode("owner")->AddBehaviour<Owner>();
    Owner* runner = scene->CreateNode("runner")->AddBehaviour<Owner>();
    int frame = 0, doneA = -1, doneB = -1, doneBoth = -1;
    // Outer runs on runner while its two waits belong to owner, so destroying owner ends the waits
    // and leaves Outer alive to go on.
    runner->StartRoutine(Outer(owner, 100, 100, doneA, doneB, doneBoth, frame));
    Frames(3);
    owner->node().Destroy();
    Frames(3);
    EXPECT_NE(doneBoth, -1);
    EXPECT_EQ(doneA, -1);
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

TEST_F(Services, FireScalesTheNormalisedDirection) {
    Template bullet{"bullet", [](Node& n) { n.AddBehaviour<RigidBody>(); }};
    Node* shot = Assets::Fire(bullet, {3, 4, -1}, {3, 4}, 8);
    auto* body = shot->GetBehaviour<RigidBody>();
    ASSERT_NE(body, nullptr);
    // The direction {3, 4} has length 5 and becomes (0.6, 0.8). A speed of 8 comes out as 7.2,
    // nine tenths of it, so x is 7.2 x 0.6 = 4.32.
    EXPECT_NEAR(body->velocity().Length(), 7.2f, 1e-5);
    EXPECT_NEAR(body->velocity().x, 7.2f * 0.6f, 1e-5);
    EXPECT_EQ(shot->WorldPosition(), (Vec3{3, 4, -1}));
}

}  // namespace
}  // namespace dg
