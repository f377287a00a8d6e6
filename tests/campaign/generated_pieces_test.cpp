// The pieces the generator lays, driven straight through by the real car:
// what the generator takes for passable must be passable.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>

#include "autopilot/prover.h"
#include "content/course_generator.h"
#include "content/course_painter.h"
#include "course/entities.h"
#include "driving/standalone_content.h"
#include "play/run_player.h"

namespace dg {
namespace {

// A straight road up the middle, the start at the bottom, the finish at row 130.
CoursePainter Road() {
    Entities::Initialize();
    CoursePainter p(CourseModel::WIDTH, CourseModel::HEIGHT, *Entities::entities);
    p.Place(Entities::START, 36, 5);
    p.Place(Entities::FINISH, 36, 130);
    p.PaintRect(30, 1, 49, 150, Entities::NORMAL_GROUND);
    return p;
}

RunOutcome DriveStraight(const CourseModel& course) {
    SessionStart start;
    PlaySession session(course, start);
    EXPECT_TRUE(session.ready()) << session.error();
    for (int f = 1; f < 1200 && !session.ended(); ++f)
        session.Frame(SteeringPointer(0, true, start.screenWidth), 1.0f / 60);
    return session.Outcome();
}

void Gap(CoursePainter& p, int from, int rows) {
    for (int y = from; y < from + rows; ++y)
        for (int x = 28; x <= 51; ++x) p.Erase(x, y, EntityLayer::GROUND);
}

TEST(GeneratedPiecesTest, StraightThroughWhatTheGeneratorLays) {
    struct Case {
        const char* what;
        std::function<void(CoursePainter&)> lay;
        bool won;
    };
    const Case cases[] = {
        {"the plain road", [](CoursePainter&) {}, true},
        // A gate lets a car through the way it faces: the generator lays them facing up.
        {"a oneway gate facing up lets a car going up through",
         [](CoursePainter& p) { p.Place(Entities::ONEWAY, 36, 60); }, true},
        {"a oneway gate facing down stops it",
         [](CoursePainter& p) { p.Place(Entities::ONEWAY + 4, 36, 60); }, false},
        {"a bounce pad carries it over a 9-row gap",
         [](CoursePainter& p) {
             p.PaintRect(30, 50, 49, 53, Entities::BOUNCE);
             Gap(p, 56, 9);
         },
         true},
        {"a boost before the pad carries it over 13 rows",
         [](CoursePainter& p) {
             p.PaintRect(37, 40, 42, 44, Entities::BOOST);
             p.PaintRect(30, 50, 49, 53, Entities::BOUNCE);
             Gap(p, 56, 13);
         },
         true},
        {"a gap without a pad is the end", [](CoursePainter& p) { Gap(p, 56, 9); }, false},
        {"ephemeral tiles bridge a gap",
         [](CoursePainter& p) {
             Gap(p, 56, 24);
             for (int x = 37; x <= 42; ++x)
                 for (int y = 56; y < 80; ++y) p.Place(Entities::EPHEMERAL, x, y);
         },
         true},
    };
    for (const Case& c : cases) {
        CoursePainter p = Road();
        c.lay(p);
        RunOutcome o = DriveStraight(p.Take(false, 45));
        EXPECT_EQ(o.won, c.won) << c.what << ": " << o.ToJson();
    }
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// A generated course with a oneway gate on its route can be won: the gate
// must face the way the route runs.
TEST(GeneratedPiecesTest, AGeneratedGateLetsTheAutopilotThrough) {
    Entities::Initialize();
    driving::EnsureStandaloneContent();
    int proved = 0;
    for (uint32_t seed = 1; seed < 200 && proved < 2; ++seed) {
        GeneratedCourse made = GenerateCourse({seed, 4, false, 0}, *Entities::entities);
        if (std::find(made.measure.pieces.begin(), made.measure.pieces.end(), Piece::ONEWAY_GATE) ==
            made.measure.pieces.end())
            continue;
        ProveOptions options;
        options.budget = 10;
        ProveReport report = Prove(made.course, options);
        EXPECT_EQ(report.verdict, ProveReport::FOUND) << "seed " << seed << ": " << report.reason;
        ++proved;
    }
    EXPECT_EQ(proved, 2) << "no tier-4 course with a gate among the seeds tried";
}

}  // namespace
}  // namespace dg
