// A ghost's worker plays its frames in order on a thread of its own, never
// past the frame that ended the run, and never further ahead than it is
// allowed, whoever is faster.
#include "play/ghost_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace dg {
namespace {

// A stand-in for a ghost's world: frame i is at x = i, and `endsAt` ends
// the run.
struct Counted {
    std::atomic<size_t> played{0};
    size_t endsAt = static_cast<size_t>(-1);

    std::function<GhostFrame(size_t)> Play() {
        return [this](size_t i) {
            ++played;
            GhostFrame f;
            f.position = {static_cast<float>(i), 0};
            f.ended = i == endsAt;
            f.marks.assign(i % 3, Vec2{static_cast<float>(i), 1});
            return f;
        };
    }
};

TEST(GhostWorker, HandsOutEveryFrameInOrderUpToTheOneThatEnds) {
    struct Case {
        size_t first, end, endsAt;
        size_t last;  // the last frame handed out
    };
    const Case cases[] = {
        {1, 500, 9999, 499},  // the frames run out
        {1, 500, 120, 120},   // the run ends first
        {1, 500, 1, 1},       // in its first frame
        {7, 8, 9999, 7},      // one frame to play
    };
    for (const Case& c : cases) {
        Counted world;
        world.endsAt = c.endsAt;
        GhostWorker worker(world.Play(), c.first, c.end, c.first);
        for (size_t i = c.first; i <= c.last; ++i) {
            std::optional<GhostFrame> f = worker.Take();
            ASSERT_TRUE(f) << c.endsAt << " " << i;
            EXPECT_EQ(f->position.x, static_cast<float>(i));
            EXPECT_EQ(f->marks.size(), i % 3);
        }
        EXPECT_FALSE(worker.Take()) << "after " << c.last;
        EXPECT_FALSE(worker.Take()) << "asked again after " << c.last;
        EXPECT_EQ(world.played.load(), c.last - c.first + 1);
    }
}

TEST(GhostWorker, LeftAlonePlaysNoFurtherThanItsAllowanceAndStopsWhenDropped) {
    for (size_t tap : {0, 50}) {
        Counted world;
        {
            GhostWorker worker(world.Play(), 1, 100000, tap);
            for (int i = 0; i < 5; ++i) ASSERT_TRUE(worker.Take());
        }  // dropped while it waits for room: it must wake and stop
        EXPECT_LE(world.played.load(), tap + 5 + GhostWorker::AHEAD) << tap;
    }
}

TEST(GhostWorker, FinishPlaysTheRestAndKeepsItForTaking) {
    Counted world;
    world.endsAt = 400;
    GhostWorker worker(world.Play(), 1, 1000, 1);
    worker.Finish();
    EXPECT_EQ(world.played.load(), 400u);
    size_t taken = 0;
    while (worker.Take()) ++taken;
    EXPECT_EQ(taken, 400u);
}

}  // namespace
}  // namespace dg
