#include <gtest/gtest.h>

#include <functional>

#include "autopilot/car_limits.h"
#include "autopilot/course_grid.h"
#include "autopilot/grid_search.h"
#include "autopilot/prover.h"
#include "autopilot/proving_ground.h"
#include "autopilot/run_margins.h"
#include "course/entities.h"
#include "driving/standalone_content.h"

namespace dg::testing {
namespace {

using namespace proving;

// The search stops on the wall clock; a test must not hang on how fast the
// machine is, so it gives a budget no test comes near.
constexpr double kNoRealBudget = 3600;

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
        {"a bounce over a gap", BounceGapCourse, 1},
        {"a winding course with most of the pieces", WindingCourse, 1},
        {"a fight band", FightCourse, 2},
        {"a platform that shuttles over a gap", PlatformCrossingCourse, 1},
        {"a platform met off the road's middle", PlatformLeftCourse, 1},
        {"a blade turning on the road", BladeCourse, 1},
        {"an ephemeral bridge", EphemeralBridgeCourse, 1},
        {"a one-way gate the right way round", [] { return GateCourse(0); }, 1},
        {"a flight over a gap", FlightCourse, 1},
        {"a stasis power-up before a laser", StasisCourse, 1},
        {"a key that needs a loop back", KeyBehindCourse, 1},
        {"a turret alley", TurretAlleyCourse, 1},
        {"a platform and a laser under a time limit", PlatformAndTimingCourse, 1},
        {"a bounce over the longest gap a jump crosses", [] { return LongJumpCourse(28); }, 1},
        {"a time limit the car keeps", [] { return LongRoadCourse(30); }, 1},
        {"a course of platforms and timing", PlatformsAndTimingTypicalCourse, 1},
    };
    for (const Case& c : cases) {
        const CourseModel course = c.course();
        ProveOptions options;
        options.seeds = c.seeds;
        options.budget = kNoRealBudget;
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
            } else if (again.timed) {
                // The grid's fastest time is a bound no winning run beats.
                CourseGrid grid = CourseGrid::FromModel(course, *Entities::entities);
                const Reachability reach = CheckReachable(grid, grid.start(), 0);
                EXPECT_LE(reach.fastestSeconds, course.duration - again.timeLeft) << c.name;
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
        // The road ends at row 60, whatever gap the search may skip past it.
        {"a gap no car crosses", GapCourse,
         "no ground joins the start to the finish: the car gets no further than row 60"},
        {"a gap longer than any jump", [] { return LongJumpCourse(48); },
         "no further than row 119"},
        {"a platform that never joins the far side", PlatformAsideCourse, "no further than row 73"},
        {"a one-way gate facing back", [] { return GateCourse(4); },
         "crosses a one-way gate against its direction"},
        {"a time limit below the fastest way", [] { return LongRoadCourse(10); },
         "the time limit of 10.0 s is shorter than the fastest way to the finish"},
        {"a walled-off finish", WalledFinishCourse, "no ground joins"},
        {"a door without its key",
         [] {
             CourseModel c = DoorAndKeyCourse();
             (*c.aboveLayer->ids)(20, 39) = 0;
             return c;
         },
         "a door whose key cannot be reached"},
        {"a fight with one missile", UnarmedFightCourse, "friendly missiles can be reached"},
        {"no start",
         [] {
             CourseModel c = StraightCourse();
             (*c.groundLayer->ids)(36, 5) = Entities::NORMAL_GROUND;
             return c;
         },
         "the course has no start"},
        {"no finish",
         [] {
             CourseModel c = StraightCourse();
             (*c.groundLayer->ids)(36, 110) = Entities::NORMAL_GROUND;
             return c;
         },
         "the course has no finish"},
    };
    for (const Case& c : cases) {
        ProveOptions options;
        options.budget = kNoRealBudget;
        ProveReport report = Prove(c.course(), options);
        EXPECT_EQ(report.verdict, ProveReport::UNWINNABLE) << c.name;
        EXPECT_NE(report.reason.find(c.reason), std::string::npos)
            << c.name << ": " << report.reason;
        // Tier 1 decides it: nothing was driven.
        ASSERT_EQ(report.effort.size(), 1u) << c.name;
        EXPECT_EQ(report.effort[0].tier, 1) << c.name;
    }
}

// A road to row 60 and on from row 92; between them a bar of ground 24
// cells long and 4 wide (rows 75 to 78), its clamp at its middle.
CourseModel TurningBar(int clamp) {
    return CourseDraft()
        .Road(30, 0, 49, 60)
        .Road(28, 75, 51, 78)
        .Road(30, 92, 49, 160)
        .Clamp(40, 76, clamp)
        .Start(36, 5)
        .Finish(36, 130)
        .Done();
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
        // At top speed a float carries the car about 35 cells, and the
        // landing may fall short of the far ground by what a car skips.
        {"the longest jump", LongJumpCourse(40), true},
        {"a gap past the longest jump", LongJumpCourse(44), false},
        // Walls and doors that stand on a platform travel with it.
        {"a platform's patch, wherever it goes",
         [] {
             CourseModel c = PlatformCrossingCourse();
             (*c.aboveLayer->ids)(32, 62) = Entities::WALL;
             return c;
         }(),
         true},
        // A bar across the middle of a gap, on no rail: turned, it bridges it.
        {"a platform that turns across a gap", TurningBar(Entities::RAIL_CLAMP_LEFT), true},
        {"the same platform, never turning", TurningBar(Entities::RAIL_CLAMP), false},
        {"a magnet pulls a float further", PulledJumpCourse(50), true},
        {"a boost beside the pad pushes a float further",
         [] {
             CourseModel c = LongJumpCourse(58);
             c.groundLayer->ids->Fill(30, 117, 35, 119, Entities::BOOST);
             return c;
         }(),
         true},
    };
    for (const Case& c : cases) {
        CourseGrid grid = CourseGrid::FromModel(c.course, *Entities::entities);
        ASSERT_TRUE(grid.hasStart()) << c.name;
        EXPECT_EQ(CheckReachable(grid, grid.start(), 0).reachable, c.reachable) << c.name;
    }
}

// The beam alone, without pursuit's runs to start from, finds its way too.
// It replays every state from frame 0, so it is tried on a short road here;
// the benchmark measures it round the ice bend and past the laser gate.
TEST_F(ProveTest, TheBeamFindsRunsOnItsOwn) {
    const CourseModel course = CourseDraft().Road(30, 0, 49, 60).Start(36, 5).Finish(40, 40).Done();
    ProveOptions options;
    options.pursuit = false;
    options.budget = kNoRealBudget;
    ProveReport report = Prove(course, options);
    ASSERT_EQ(report.verdict, ProveReport::FOUND);
    EXPECT_EQ(report.seeds[0].tier, 3);
    EXPECT_TRUE(PlayRun(course, report.seeds[0].run).won);
}

// The grid's bound on a float is play's own longest jump: never shorter, so
// that no jump is taken for impossible, and not much longer, so that a gap
// past it is.
TEST_F(ProveTest, TheBoundOnAJumpIsTheLongestFloat) {
    struct Case {
        const char* name;
        CourseModel course;
        float bound;
        bool tight;  // the float comes within 3 cells of the bound
    };
    const Case cases[] = {
        {"from a pad at top speed", LongJumpCourse(120), Limits().bounceReach, true},
        {"pushed by a boost in the take-off tick", BoostedJumpCourse(120), Limits().boostedReach,
         true},
        {"pulled by a magnet", PulledJumpCourse(120), Limits().bounceReach + Limits().magnetReach,
         false},
    };
    for (const Case& c : cases) {
        const Float jump = MeasureFloat(c.course);
        ASSERT_GT(jump.cells, 0) << c.name << ": the car never left the pad";
        EXPECT_GT(jump.takeOffSpeed, 34.0f) << c.name << ": the accelerators fell short";
        EXPECT_LE(jump.cells, c.bound) << c.name;
        if (c.tight) {
            EXPECT_GE(jump.cells, c.bound - 3) << c.name;
        }
    }
    // The grid takes the boosted float for what it is.
    CourseGrid grid = CourseGrid::FromModel(BoostedJumpCourse(50), *Entities::entities);
    EXPECT_TRUE(CheckReachable(grid, grid.start(), 0).reachable);
}

// A flight picked up on a wide road, the car coming down on a lane four
// cells wide that leads on to the finish.
CourseModel FlightThenLaneCourse() {
    return CourseDraft()
        .Road(30, 0, 49, 60)
        .Road(38, 61, 41, 355)
        .Above(38, 12, Entities::FLIGHT_POWER_UP)
        .Start(36, 5)
        .Finish(38, 345)
        .Done(120);
}

// The clearance a proof reports is the one its run shows when played again,
// also after a flight or a float, which end on the run's own clock.
TEST_F(ProveTest, TheReportedClearanceIsTheOneItsReplayMeasures) {
    struct Case {
        const char* name;
        std::function<CourseModel()> course;
    };
    const Case cases[] = {
        {"a straight road", StraightCourse},
        {"a bounce over a gap", BounceGapCourse},
        {"a flight, then a narrow lane", FlightThenLaneCourse},
        {"a bounce, then a narrow lane",
         [] {
             return CourseDraft()
                 .Road(30, 0, 49, 60)
                 .Road(30, 58, 49, 60, Entities::BOUNCE)
                 .Road(30, 73, 49, 100)
                 .Road(38, 101, 41, 260)
                 .Start(36, 5)
                 .Finish(38, 240)
                 .Done(120);
         }},
    };
    for (const Case& c : cases) {
        const CourseModel course = c.course();
        ProveOptions options;
        options.budget = kNoRealBudget;
        ProveReport report = Prove(course, options);
        ASSERT_EQ(report.verdict, ProveReport::FOUND) << c.name;
        const SeedProof& s = report.seeds[0];
        const RunMargins margins = MeasureRunMargins(course, s.run);
        ASSERT_TRUE(margins.won) << c.name;
        EXPECT_NEAR(s.minClearance, margins.minClearance, 1e-4f) << c.name;
    }
}

// Asked for a clearance, the search keeps every wheel that far from what
// kills; a road too narrow for it is not found, never unwinnable.
TEST_F(ProveTest, ARequiredClearanceHoldsAlongTheWholeRun) {
    struct Case {
        const char* name;
        std::function<CourseModel()> course;
        float required;
        ProveReport::Verdict verdict;
    };
    const Case cases[] = {
        {"a wide road", StraightCourse, 1.0f, ProveReport::FOUND},
        {"an ice bend", IceBendCourse, 0.25f, ProveReport::FOUND},
        {"a flight, then a lane with room", FlightThenLaneCourse, 0.25f, ProveReport::FOUND},
        {"a flight, then a lane too narrow", FlightThenLaneCourse, 2.5f, ProveReport::NOT_FOUND},
    };
    for (const Case& c : cases) {
        const CourseModel course = c.course();
        ProveOptions options;
        options.budget = kNoRealBudget;
        options.minClearance = c.required;
        ProveReport report = Prove(course, options);
        ASSERT_EQ(report.verdict, c.verdict) << c.name << ": " << report.reason;
        for (const SeedProof& s : report.seeds) {
            if (!s.found) continue;
            EXPECT_GE(s.minClearance, c.required) << c.name;
            EXPECT_GE(MeasureRunMargins(course, s.run).minClearance, c.required) << c.name;
        }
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
    EXPECT_FALSE(report.budgetSpent);
}

}  // namespace
}  // namespace dg::testing
