#include <gtest/gtest.h>

#include <functional>

#include "autopilot/course_grid.h"
#include "autopilot/grid_search.h"
#include "autopilot/prover.h"
#include "autopilot/proving_ground.h"
#include "course/entities.h"
#include "driving/standalone_content.h"

namespace dg::testing {
namespace {

using namespace proving;

class ProveTest : public ::testing::Test {
  protected:
    ProveTest() { driving::EnsureStandaloneContent(); }
};

TEST_F(ProveTest, FindsRunsThatAReplayConfirms) {
    struct Case {
        const char* name;
        std::function<CourseModel()> course;
        int seeds;
    };
    const Case cases[] = {
        {"a straight road", StraightCourse, 1},
        {"an ice bend", IceBendCourse, 1},
        {"a door that needs its key", DoorAndKeyCourse, 1},
        {"a laser gate that needs timing", LaserGateCourse, 1},
        {"a winding course with most of the pieces", WindingCourse, 1},
        {"a fight band", FightCourse, 2},
    };
    for (const Case& c : cases) {
        const CourseModel course = c.course();
        ProveOptions options;
        options.seeds = c.seeds;
        options.budget = 120;
        ProveReport report = Prove(course, options);
        ASSERT_EQ(report.verdict, ProveReport::FOUND) << c.name << ": " << report.reason;
        ASSERT_EQ(report.seeds.size(), static_cast<size_t>(course.isFight ? c.seeds : 1)) << c.name;
        for (const SeedProof& s : report.seeds) {
            EXPECT_TRUE(s.found) << c.name;
            // What the report holds wins again from scratch.
            RunOutcome again = PlayRun(course, s.run);
            EXPECT_TRUE(again.won) << c.name << " seed " << s.seed << ": " << again.ToJson();
            EXPECT_EQ(again, s.outcome) << c.name;
            EXPECT_EQ(s.run.seed, s.seed) << c.name;
            if (course.isFight) {
                EXPECT_EQ(again.bossHP, 0) << c.name;
            }
        }
        ASSERT_FALSE(report.effort.empty()) << c.name;
        EXPECT_EQ(report.effort.front().tier, 1) << c.name;
    }
}

TEST_F(ProveTest, AnUnreachableGoalIsUnwinnableWithItsReason) {
    struct Case {
        const char* name;
        std::function<CourseModel()> course;
        const char* reason;
    };
    const Case cases[] = {
        {"a gap no car crosses", GapCourse, "no ground joins the start to the finish"},
        {"a walled-off finish", WalledFinishCourse, "no ground joins"},
        {"a door without its key",
         [] {
             CourseModel c = DoorAndKeyCourse();
             (*c.aboveLayer->ids)(20, 39) = 0;
             return c;
         },
         "a door whose key cannot be reached"},
        {"a fight with one missile", UnarmedFightCourse, "friendly missiles can be reached"},
    };
    for (const Case& c : cases) {
        ProveReport report = Prove(c.course(), {});
        EXPECT_EQ(report.verdict, ProveReport::UNWINNABLE) << c.name;
        EXPECT_NE(report.reason.find(c.reason), std::string::npos)
            << c.name << ": " << report.reason;
        // Tier 1 decides it: nothing was driven.
        ASSERT_EQ(report.effort.size(), 1u) << c.name;
        EXPECT_EQ(report.effort[0].tier, 1) << c.name;
    }
}

// The grid check must never call a course unwinnable that a car can win:
// gaps a car skips between frames and jumps from a bounce stay reachable.
TEST_F(ProveTest, TheGridForgivesWhatACarCanCross) {
    struct Case {
        const char* name;
        CourseModel course;
        bool reachable;
    };
    const Case cases[] = {
        {"a two-cell crack",
         CourseDraft()
             .Road(30, 0, 49, 60)
             .Road(30, 63, 49, 160)
             .Start(36, 5)
             .Finish(36, 130)
             .Done(),
         true},
        {"a bounce before a wide gap",
         CourseDraft()
             .Road(30, 0, 49, 60)
             .Road(30, 55, 49, 60, Entities::BOUNCE)
             .Road(30, 100, 49, 160)
             .Start(36, 5)
             .Finish(36, 130)
             .Done(),
         true},
        {"the same gap without the bounce", GapCourse(), false},
    };
    for (const Case& c : cases) {
        CourseGrid grid = CourseGrid::FromModel(c.course, *Entities::entities);
        ASSERT_TRUE(grid.hasStart()) << c.name;
        EXPECT_EQ(CheckReachable(grid, grid.start(), 0).reachable, c.reachable) << c.name;
    }
}

TEST_F(ProveTest, NotFoundIsNotUnwinnable) {
    // Tier 1 alone finds no run: the course is reachable, so the answer is
    // "not found", never "impossible".
    ProveOptions options;
    options.maxTier = 1;
    ProveReport report = Prove(StraightCourse(), options);
    EXPECT_EQ(report.verdict, ProveReport::NOT_FOUND);
    EXPECT_TRUE(report.reason.empty()) << report.reason;
}

}  // namespace
}  // namespace dg::testing
