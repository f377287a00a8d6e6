// The noisy simulated player that measures how hard a course plays, and the
// margins of a stored run.
#include <gtest/gtest.h>

#include "autopilot/difficulty_score.h"
#include "autopilot/perturbed_driver.h"
#include "autopilot/prover.h"
#include "autopilot/proving_ground.h"
#include "autopilot/run_margins.h"
#include "course/entities.h"
#include "driving/standalone_content.h"

namespace dg::testing {
namespace {

using namespace proving;

constexpr int kTries = 10;
// No noise, no delay, steering as fast as it likes.
const DriverProfile kExact{"exact", 0, 0, 2, 1, 1};

// A road as wide as a third of the course, straight up.
CourseModel WideStraightCourse() {
    return CourseDraft().Road(20, 0, 59, 90).Start(38, 5).Finish(38, 70).Done(30);
}

// Three cells of ice, up, a third of a cell to the right a row for thirty
// rows, as far back, and up to the finish: an exact driver stays on it.
CourseModel NarrowIceCourse() {
    CourseDraft draft;
    for (int y = 0; y <= 90; ++y) {
        const int x = 37 + (y < 20 ? 0 : y < 50 ? y - 20 : y < 80 ? 80 - y : 0) / 3;
        draft.Road(x, y, x + 2, y, Entities::ICE_GROUND);
    }
    return draft.Start(38, 5).Finish(38, 85).Done(30);
}

class PerturbedDriverTest : public ::testing::Test {
  protected:
    PerturbedDriverTest() { driving::EnsureStandaloneContent(); }

    static float Difficulty(const CourseTrial& t) {
        return DifficultyValue(t.winRate(), t.timed, Median(t.slacks));
    }
};

TEST_F(PerturbedDriverTest, AWideStraightRoadPlaysEasierThanNarrowIce) {
    const CourseModel wide = WideStraightCourse(), icy = NarrowIceCourse();
    const CourseTrial easy = TryCourse(wide, {LineOfRoad(wide, 1)}, kTries, 1);
    const CourseTrial hard = TryCourse(icy, {LineOfRoad(icy, 1)}, kTries, 1);
    EXPECT_EQ(easy.tries, kTries);
    EXPECT_EQ(hard.tries, kTries);
    // Noise on a wide road loses nothing, and every win leaves time.
    EXPECT_EQ(easy.wins, kTries);
    ASSERT_EQ(easy.slacks.size(), static_cast<size_t>(kTries));
    for (float s : easy.slacks) {
        EXPECT_GT(s, 0);
        EXPECT_LT(s, 1);
    }
    EXPECT_LT(hard.wins, easy.wins);
    // Hard for a shaky hand, not for an exact one.
    EXPECT_TRUE(DriveLine(icy, LineOfRoad(icy, 1), kExact, 1).won);
    EXPECT_LT(DifficultyStep(Difficulty(easy)), DifficultyStep(Difficulty(hard)));
}

TEST_F(PerturbedDriverTest, TheSameSeedPlaysTheSameTries) {
    const CourseModel icy = NarrowIceCourse();
    const std::vector<DrivingLine> lines{LineOfRoad(icy, 1)};
    const CourseTrial a = TryCourse(icy, lines, kTries, 7), b = TryCourse(icy, lines, kTries, 7);
    EXPECT_EQ(a.wins, b.wins);
    EXPECT_EQ(a.winsByProfile, b.winsByProfile);
    EXPECT_EQ(a.slacks, b.slacks);
    EXPECT_EQ(a.clearances, b.clearances);
}

TEST_F(PerturbedDriverTest, FollowsTheLineOfAStoredRun) {
    const CourseModel wide = WideStraightCourse();
    ProveOptions options;
    options.budget = 3600;
    const ProveReport report = Prove(wide, options);
    ASSERT_EQ(report.verdict, ProveReport::FOUND);
    const dg::Run& run = report.seeds.front().run;
    const DrivingLine line = LineOfRun(wide, run);
    ASSERT_GT(line.points.size(), 10u);
    EXPECT_EQ(line.start.seed, run.seed);
    EXPECT_EQ(line.lead.size(), run.tapFrame);
    // A driver without noise or delay stays on it to the finish.
    const DriveResult steady = DriveLine(wide, line, kExact, 1);
    EXPECT_TRUE(steady.won) << steady.reason;
    EXPECT_GT(steady.minClearance, 1);

    // A line that does not win (another course's run) gives nothing to follow.
    EXPECT_TRUE(LineOfRun(NarrowIceCourse(), run).points.empty());
    const DriveResult none = DriveLine(NarrowIceCourse(), DrivingLine{}, DriverProfiles()[0], 1);
    EXPECT_FALSE(none.won);
    EXPECT_EQ(none.reason, "no line");
}

TEST_F(PerturbedDriverTest, MeasuresTheMarginsOfAStoredRun) {
    const CourseModel wide = WideStraightCourse();
    ProveOptions options;
    options.budget = 3600;
    const ProveReport report = Prove(wide, options);
    ASSERT_EQ(report.verdict, ProveReport::FOUND);
    const SeedProof& proof = report.seeds.front();
    const RunMargins m = MeasureRunMargins(wide, proof.run);
    EXPECT_TRUE(m.played);
    EXPECT_TRUE(m.won);
    EXPECT_TRUE(m.timed);
    EXPECT_NEAR(m.slack, proof.outcome.timeLeft / 30, 1e-5);
    // The same measure as the search's own, on a road far from its edges.
    EXPECT_NEAR(m.minClearance, proof.minClearance, 0.5f);
    EXPECT_GT(m.minClearance, 5);

    const RunMargins refused = MeasureRunMargins(NarrowIceCourse(), proof.run);
    EXPECT_FALSE(refused.played);
    EXPECT_NE(refused.error.find("another course"), std::string::npos) << refused.error;
}

}  // namespace
}  // namespace dg::testing
