// What the play screens send when they close.
#include <gtest/gtest.h>

#include "online/course_play_screens.h"
#include "online_client/list_fixture.h"

namespace dg {
namespace {

// Opens play screens from summaries built by hand and checks the requests that the in-process
// server received after the screen closed.
class PlayScreensTest : public testing::ListFixture {
  protected:
    // The data is a saved empty course, so the screen has a level to load. The dislike is set so
    // that a test can see the rating come back unchanged in the run that is sent.
    CourseSummaryModel Summary(int id, bool clearedBefore) {
        CourseSummaryModel s;
        s.course.id = id;
        s.course.name = "Road";
        s.course.data = ServerCourseModel::SaveToString(CourseModel::CreateEmpty());
        s.course.ownerId = other;
        s.run.cleared = clearedBefore;
        s.run.dislike = true;
        return s;
    }
    template <class T>
    T* OpenWith(const CourseSummaryModel& summary) {
        Screens::TransitionTo<T>(summary);
        EXPECT_TRUE(RunUntil([&] { return Screen<T>() && !ScreenManager::locked; }));
        return Screen<T>();
    }
};

// The flag sent is "cleared before or won now". The server has no earlier run for these courses,
// so the true in the second case can come only from the client.
TEST_F(PlayScreensTest, LeavingAnOnlineCourseRecordsOneRunWithTheEverClearedFlag) {
    struct Case {
        const char* name;
        bool clearedBefore;
        bool wins;
        bool cleared;
    };
    const Case cases[] = {{"left at once, never cleared", false, false, false},
                          {"left at once, cleared before", true, false, true},
                          {"cleared now", false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new course for each case, so RunOf cannot pick up the run of an earlier one.
        int id = server.AddCourse(other, c.name);
        auto* play = OpenWith<OnlineCoursePlayScreen>(Summary(id, c.clearedBefore));
        ASSERT_TRUE(play);
        EXPECT_TRUE(play->EnableRating());
        if (c.wins) {
            play->editor()->ToPlayMode();
            Frame();
            play->editor()->HandleWin();
            // The win reaches the SUCCESS state only after some frames; leaving earlier would test
            // something else.
            ASSERT_TRUE(RunUntil([&] { return play->editor()->state() == CourseEditor::SUCCESS; }));
        }
        play->Exit();
        ASSERT_TRUE(
            RunUntil([&] { return Screen<OnlineCourseListScreen>() && !ScreenManager::locked; }));
        auto run = server.RunOf(id, me);
        EXPECT_EQ(run.cleared, c.cleared);
        EXPECT_TRUE(run.dislike);  // the rating it came with
        EXPECT_FALSE(run.like);
    }
    // One request for each of the three cases; a run sent twice would show here.
    EXPECT_EQ(RequestsTo("/courses/run").size(), 3u);
}

// The counterpart for the player's own course: it closes to the personal list and posts nothing.
TEST_F(PlayScreensTest, AnOwnCourseIsNeverRatedAndRecordsNoRun) {
    int id = server.AddCourse(me, "Mine");
    auto* play = OpenWith<PersonalCoursePlayScreen>(Summary(id, false));
    ASSERT_TRUE(play);
    EXPECT_FALSE(play->EnableRating());
    EXPECT_EQ(play->editor()->state(), CourseEditor::PRE_PLAY);
    play->Exit();
    ASSERT_TRUE(
        RunUntil([&] { return Screen<PersonalCourseListScreen>() && !ScreenManager::locked; }));
    EXPECT_TRUE(RequestsTo("/courses/run").empty());
}

TEST_F(PlayScreensTest, APanicWhileARunIsSentStillEndsTheScreen) {
    // No player cached and the server failing: End must not hold the
    // screen manager under the cover.
    server.intercept = [](const httplib::Request& req, httplib::Response& res) {
        // Returning false hands other paths to the normal routes, so just the player lookup fails.
        if (req.path != "/players") return false;
        res.status = 500;
        return true;
    };
    int id = server.AddCourse(other, "Any");
    auto* play = OpenWith<OnlineCoursePlayScreen>(Summary(id, false));
    ASSERT_TRUE(play);
    play->Exit();
    // Two separate waits, so a failure tells whether the list never opened or the lock was never
    // released.
    ASSERT_TRUE(RunUntil([&] { return Screen<OnlineCourseListScreen>() != nullptr; }));
    ASSERT_TRUE(RunUntil([&] { return !ScreenManager::locked; }));
    EXPECT_GE(panicCount, 1);
}

}  // namespace
}  // namespace dg
