/*
 * Checks when coroutine routines run in relation to frames. StartRoutine runs a routine up to its
 * first wait, and the frames driven by Frame and Frames resume it from there. The routines report
 * through counters and logs passed by reference, so those must outlive the last step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/game_clock.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

using testing::SceneFixture;

struct Host : Behaviour {};

class Routines : public SceneFixture {
  protected:
    Host* host = scene->CreateNode("host")->AddBehaviour<Host>();
    std::vector<std::string> log;
};

// Never returns, so it ends only by being stopped. It counts before each wait, which makes the
// count equal to the steps run.
Routine Counter(int& count) {
    for (;;) {
        ++count;
        co_await NextFrame();
    }
}

TEST_F(Routines, FirstStepRunsInsideStartThenOncePerFrame) {
    int count = 0;
    host->StartRoutine(Counter(count));
    EXPECT_EQ(count, 1);
    Frames(3);
    EXPECT_EQ(count, 4);
}

Routine Timed(std::vector<std::string>& log) {
    log.push_back("begin");
    co_await Seconds(0.5);
    log.push_back("after 0.5");
}

TEST_F(Routines, WaitSecondsUsesTheGameClock) {
    host->StartRoutine(Timed(log));
    Frames(29);  // 29/60 s
    EXPECT_EQ(log.size(), 1u);
    Frame();  // exactly 0.5 s
    EXPECT_EQ(log.back(), "after 0.5");
}

Routine Immediate(int& n) {
    ++n;
    co_return;
}

Routine ManyImmediate(int& n, bool& done) {
    // Long chains of nested routines that finish at once must not grow the stack.
    for (int i = 0; i < 200000; ++i) co_await Immediate(n);
    done = true;
}

TEST_F(Routines, NestedRoutinesThatFinishAtOnceCostNoFrame) {
    int n = 0;
    bool done = false;
    host->StartRoutine(ManyImmediate(n, done));
    // No Frame has been called, so a single nested routine that cost a frame would leave this
    // false.
    EXPECT_TRUE(done);
    EXPECT_EQ(n, 200000);
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await NextFrame();
    log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent start");
    co_await Child(log);
    log.push_back("parent after child");
}

TEST_F(Routines, ParentResumesInTheStepItsChildFinishes) {
    host->StartRoutine(Parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end",
                                             "parent after child"}));
}

TEST_F(Routines, StopWithTheOwnersNode) {
    int count = 0;
    RoutineHandle h = host->StartRoutine(Counter(count));
    Frame();
    host->node().Destroy();
    Frame();
    EXPECT_FALSE(h.IsRunning());
    // Destroy takes effect at the end of the frame, so the count is read after that frame. The
    // check then holds whether or not the routine got one more step.
    int before = count;
    Frames(3);
    EXPECT_EQ(count, before);
    EXPECT_EQ(scene->routineCount(), 0u);
}

TEST_F(Routines, StopOnRequest) {
    int count = 0;
    RoutineHandle h = host->StartRoutine(Counter(count));
    h.Stop();
    Frames(2);
    // The one step is the one that ran inside StartRoutine.
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(h.IsRunning());
}

Routine StopsItself(RoutineHandle* self, int& after) {
    // This wait is needed: the first step runs before StartRoutine returns, when the caller has
    // not yet assigned the handle that self points at.
    co_await NextFrame();
    self->Stop();  // from inside: takes effect when it next suspends
    ++after;
    co_await NextFrame();
    ++after;
}

TEST_F(Routines, ARoutineCanStopItself) {
    RoutineHandle h;
    int after = 0;
    h = host->StartRoutine(StopsItself(&h, after));
    Frames(3);
    // The first increment still runs after Stop; the wait behind it is where the routine ends, so
    // the second never does.
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(h.IsRunning());
}

}  // namespace
}  // namespace dg
