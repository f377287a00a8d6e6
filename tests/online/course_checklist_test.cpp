// The pre-play checklist: what makes a course impossible to complete.
#include "editor/course_checklist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "course/entities.h"

namespace dg {
namespace {

// The default course moved about: start (36, 5), finish (36, 120).
CourseModel Course(const std::function<void(CourseModel&)>& change) {
    CourseModel m = CourseModel::CreateEmpty();
    // A case without a change passes nullptr, and calling an empty std::function would throw.
    if (change) change(m);
    return m;
}

Grid& Ground(CourseModel& m) {
    return *m.groundLayer->ids;
}
Grid& Above(CourseModel& m) {
    return *m.aboveLayer->ids;
}

void MoveFinish(CourseModel& m, int x, int y) {
    // The default finish has to go, since the nearest finish counts: left here, it would make
    // every far finish look reachable.
    Ground(m)(36, 120) = 0;
    Ground(m)(x, y) = Entities::FINISH;
}

TEST(PrePlayChecklist, SaysWhatMakesACourseImpossible) {
    const std::string noFinish = "There is no finish: place one so the course can be completed";
    const std::string noBullet = "The boss cannot be hurt: place a friendly bullet";
    // Seconds are rounded up in the message: 11.1 s is reported as 12.
    auto tooShort = [](int seconds) {
        return "The timer is too short: the finish is " + std::to_string(seconds) +
               " s away at top speed";
    };
    // The duration and the fight flag are handed to the checklist as arguments, apart from the
    // model. The problems are the whole expected list, so an extra message fails a case as surely
    // as a missing one.
    struct Case {
        const char* name;
        std::function<void(CourseModel&)> change;
        int duration;
        bool fight;
        std::vector<std::string> problems;
    };
    const auto farFinish = [](CourseModel& m) { MoveFinish(m, 36, 355); };  // 350 cells up
    // The default finish is 115 cells from the start, 3.7 s at 31.5 cells a second. That is why a
    // limit of 5 is enough for it, even with a second finish far above.
    const Case cases[] = {
        {"the new course", nullptr, 45, false, {}},
        {"the shortest limit still reaches the near finish", nullptr, 5, false, {}},
        {"no finish", [](CourseModel& m) { Ground(m)(36, 120) = 0; }, 45, false, {noFinish}},
        {"a fight needs no finish, but a friendly bullet",
         [](CourseModel& m) { Ground(m)(36, 120) = 0; },
         45,
         true,
         {noBullet}},
        {"a fight with a friendly bullet",
         [](CourseModel& m) { Above(m)(20, 200) = Entities::FRIENDLY_BULLET; },
         45,
         true,
         {}},
        // 350 cells at 35 x 0.9 cells a second take 11.1 s.
        {"a far finish and a short limit", farFinish, 10, false, {tooShort(12)}},
        {"a far finish and time enough", farFinish, 15, false, {}},
        {"a far finish and no limit", farFinish, CourseModel::MAX_DURATION, false, {}},
        {"flight makes the far finish reachable: 350 cells at 60 x 0.9",
         [](CourseModel& m) {
             // With flight the speed is 54 cells a second, so 350 cells take 6.5 s and the limit
             // of 10 that was too short now passes.
             MoveFinish(m, 36, 355);
             Above(m)(36, 20) = Entities::FLIGHT_POWER_UP;
         },
         10,
         false,
         {}},
        {"the drive is straight, corner to corner",
         [](CourseModel& m) {
             // The straight line is sqrt(79 x 79 + 359 x 359) = 367.6 cells. Driving the two sides
             // one after the other would be 438 cells and give 14 s instead of 12.
             Ground(m)(36, 5) = 0;
             Ground(m)(0, 0) = Entities::START;
             MoveFinish(m, 79, 359);  // 367.6 cells: 11.7 s
         },
         10,
         false,
         {tooShort(12)}},
        {"the nearest of two finishes counts",
         [](CourseModel& m) { Ground(m)(10, 350) = Entities::FINISH; },
         5,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrePlayChecklist(Course(c.change), c.duration, c.fight), c.problems);
    }
}

TEST(PrePlayChecklist, ACourseWithoutLayersIsNoFinishNotACrash) {
    CourseModel bare;  // every member missing
    // Missing layers must be read as empty ones, giving one problem in either mode.
    EXPECT_EQ(PrePlayChecklist(bare, 45, false).size(), 1u);
    EXPECT_EQ(PrePlayChecklist(bare, 45, true).size(), 1u);
}

}  // namespace
}  // namespace dg
