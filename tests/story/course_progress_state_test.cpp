/*
 * Checks how cleared courses decide which other courses are open, visible or locked, and how that
 * progress is stored and read back. Each test builds the story map first and then a StateManager,
 * whose course progress reads the map and the saved list. Clears change the state in memory, and
 * Save on the manager writes them out. Making another manager on the same store therefore plays
 * the part of a restart.
 */
#include "story/course_progress_state.h"

#include <gtest/gtest.h>

#include "story/save.h"
#include "story/state_manager.h"
#include "story_fixture.h"

namespace dg {
namespace {

class CourseProgressTest : public test::StoryTest {
  protected:
    void SetUp() override {
        StoryTest::SetUp();
        // Four fights, of which 155 is also the final course, so three count as bosses. The base
        // SetUp must come first, since it supplies an empty store.
        MakeCourses({"014", "098", "065", "155"});
    }
    std::unique_ptr<StateManager> Manager(bool autoComplete = false) {
        // Every manager uses the same prefix and the current main store, so a later one loads what
        // an earlier one saved.
        return std::make_unique<StateManager>(Save("test"), autoComplete);
    }
    // Collects ids in tile order, x first and then y, which is why the expected lists are not
    // sorted by id. Tiles without a course are skipped.
    std::vector<std::string> With(CourseProgressType type, const CourseProgressState& p) {
        std::vector<std::string> ids;
        for (const CourseTile& tile : courses->Tiles()) {
            if (tile.course && p.GetCourseProgress(tile.course->id) == type)
                ids.push_back(tile.course->id);
        }
        return ids;
    }
};

TEST_F(CourseProgressTest, AtStartOnlyTheStartCourseIsOpenAndBossesAreVisible) {
    auto state = Manager();
    const CourseProgressState& p = state->courseProgress;
    EXPECT_TRUE(p.GetCoursesCleared().empty());
    EXPECT_EQ(With(CourseProgressType::UNLOCKED, p), (std::vector<std::string>{"142"}));
    EXPECT_EQ(With(CourseProgressType::LOCKED_VISIBLE, p),
              (std::vector<std::string>{"065", "014", "098", "155"}));
    // 118 courses less the one open and the four visible leaves 113.
    EXPECT_EQ(With(CourseProgressType::LOCKED, p).size(), 118u - 5);
    EXPECT_TRUE(p.CanCompleteCourse("142"));
    EXPECT_FALSE(p.CanCompleteCourse("097"));
}

TEST_F(CourseProgressTest, ClearingOpensOnlyNeighboursWithCourses) {
    auto state = Manager();
    CourseProgressState& p = state->courseProgress;
    p.SetLastCourseCleared("142");
    // 142 has left this list because it now counts as cleared, and 097 is the one neighbour that
    // opened.
    EXPECT_EQ(With(CourseProgressType::UNLOCKED, p), (std::vector<std::string>{"097"}));
    EXPECT_EQ(p.GetCourseProgress("142"), CourseProgressType::CLEARED);
    // A clear far from any other clear stays a clear.
    p.SetLastCourseCleared("028");
    EXPECT_EQ(p.GetCourseProgress("028"), CourseProgressType::CLEARED);
    // A cleared course can still be completed, so it may be played again.
    EXPECT_TRUE(p.CanCompleteCourse("028"));
}

TEST_F(CourseProgressTest, FinalCourseOpensBeforeTheRevealThenWaitsForEveryBoss) {
    for (const char* neighbour : {"102", "051"}) {
        // Run again by hand for each neighbour: the reveal flag set in the first pass is in the
        // store, and without a new store the second pass would begin after the reveal.
        SetUp();
        auto state = Manager();
        CourseProgressState& p = state->courseProgress;
        p.SetLastCourseCleared(neighbour);
        EXPECT_EQ(p.GetCourseProgress("155"), CourseProgressType::UNLOCKED) << neighbour;
        // The flag alone takes the final course back from open to visible, although its neighbour
        // is still cleared.
        state->SetFlag(Save::REVEAL_CINEMATIC);
        EXPECT_EQ(p.GetCourseProgress("155"), CourseProgressType::LOCKED_VISIBLE) << neighbour;
        // Two bosses of three are not enough; the third, 065, opens the final course.
        p.SetLastCourseCleared("014");
        p.SetLastCourseCleared("098");
        EXPECT_EQ(p.GetBossCountCleared(), 2);
        EXPECT_EQ(p.GetCourseProgress("155"), CourseProgressType::LOCKED_VISIBLE);
        p.SetLastCourseCleared("065");
        EXPECT_EQ(p.GetBossCountCleared(), 3);
        EXPECT_EQ(p.GetCourseProgress("155"), CourseProgressType::UNLOCKED) << neighbour;
        p.SetLastCourseCleared("155");
        EXPECT_EQ(p.GetBossCountCleared(), 3) << "the final course is no boss of the count";
    }
}

TEST_F(CourseProgressTest, PercentageIsTruncated) {
    auto state = Manager();
    CourseProgressState& p = state->courseProgress;
    EXPECT_EQ(p.GetProgressPercentage(), 0);
    p.SetLastCourseCleared("142");
    // 100 / 118 is about 0.85 and 200 / 118 about 1.69. Rounding would give 1 and 2, so these two
    // values tell truncation from rounding.
    EXPECT_EQ(p.GetProgressPercentage(), 0);  // 100 / 118
    p.SetLastCourseCleared("097");
    EXPECT_EQ(p.GetProgressPercentage(), 1);  // 200 / 118
    // The autoComplete manager counts every course as cleared without any saved progress.
    auto all = Manager(true);
    EXPECT_EQ(all->courseProgress.GetCoursesCleared().size(), 118u);
    EXPECT_EQ(all->courseProgress.GetProgressPercentage(), 100);
}

TEST_F(CourseProgressTest, NoCoursesMeansNoProgressRatherThanADivisionByZero) {
    // Replaces the map with one built from no course data: the tiles exist but hold no course, so
    // the total to divide by is zero.
    courses = std::make_unique<Courses>();
    courses->Initialize();
    auto state = Manager();
    EXPECT_EQ(state->courseProgress.GetProgressPercentage(), 0);
    // Even the start course stays locked when its tile has no course.
    EXPECT_EQ(state->courseProgress.GetCourseProgress("142"), CourseProgressType::LOCKED);
}

TEST_F(CourseProgressTest, RepeatedClearIsAddedOnceWithOneEvent) {
    auto state = Manager();
    CourseProgressState& p = state->courseProgress;
    // Filled in by AcknowledgeLastCourse: true when the course just finished was cleared for the
    // first time.
    bool first = false;
    p.SetLastCourseCleared("142");
    EXPECT_EQ(p.AcknowledgeLastCourse(first), "142");
    EXPECT_TRUE(first);
    p.SetLastCourseCleared("142");
    // A repeated clear is still reported once to the caller, but not as a first one, and neither
    // the list nor the analytics grows.
    EXPECT_EQ(p.AcknowledgeLastCourse(first), "142");
    EXPECT_FALSE(first);
    EXPECT_EQ(p.GetCoursesCleared(), (StringList{"142"}));
    EXPECT_EQ(Analytics::Recent(), (std::vector<std::string>{"Level_Cleared_1"}));
    // Acknowledging uses up the pending course, so asking again without a new run gives an empty
    // id.
    EXPECT_EQ(p.AcknowledgeLastCourse(first), "");
    // A run that ended without a clear is acknowledged too, never as a first clear.
    p.SetLastCourseRun("097");
    EXPECT_EQ(p.AcknowledgeLastCourse(first), "097");
    EXPECT_FALSE(first);
}

TEST_F(CourseProgressTest, LoadCleansTheListButKeepsAbsentCoursesStored) {
    // 142 and 999 are stored twice, and 999 is not on the map.
    Save("test").SaveProgress({"142", "999", "097", "142", "999"});
    auto state = Manager();
    EXPECT_EQ(state->courseProgress.GetCoursesCleared(), (StringList{"142", "097"}));
    // Two known courses give 200 / 118, cut to 1. Counting all five stored entries would give 4.
    EXPECT_EQ(state->courseProgress.GetProgressPercentage(), 1);
    state->courseProgress.SetLastCourseCleared("141");
    state->Save();
    // The absent 999 is written back once, after the known courses, so progress on a course that
    // is missing now is not lost by saving.
    EXPECT_EQ(Save("test").LoadProgress(), (StringList{"142", "097", "141", "999"}));
}

TEST_F(CourseProgressTest, SavedProgressSurvivesARestart) {
    auto state = Manager();
    state->courseProgress.SetLastCourseCleared("142");
    state->courseProgress.SetLastCourseCleared("097");
    state->Save();
    auto again = Manager();
    EXPECT_EQ(again->courseProgress.GetCoursesCleared(), (StringList{"142", "097"}));
}

TEST_F(CourseProgressTest, UnreadableProgressStartsEmptyAndIsNotLost) {
    SettingsStore::Main().SetString("test_progress", "!!!!");
    auto state = Manager();
    EXPECT_TRUE(state->courseProgress.GetCoursesCleared().empty());
    state->courseProgress.SetLastCourseCleared("142");
    state->Save();
    // The save above writes new progress, so the unreadable text has to survive under the backup
    // key.
    EXPECT_EQ(SettingsStore::Main().GetString("test_progress_backup"), "!!!!");
}

TEST_F(CourseProgressTest, ManagerFlagsFollowTheSaveRules) {
    auto state = Manager();
    state->SetFlag(Save::TUTORIAL);
    state->SetFlag(Save::NO_AUDIO_FLAG, false);
    EXPECT_TRUE(state->HasFlag(Save::TUTORIAL));
    state->ClearFlag(Save::TUTORIAL);
    EXPECT_FALSE(state->HasFlag(Save::TUTORIAL));
    // Setting a flag to true records an event; setting it to false or clearing it does not. The
    // event carries the stored key, which for TUTORIAL is FIRST_CINEMATIC.
    EXPECT_EQ(Analytics::Recent(), (std::vector<std::string>{"Flag_Set_FIRST_CINEMATIC"}));
}

}  // namespace
}  // namespace dg
