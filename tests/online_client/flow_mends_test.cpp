// Flows that meet a panic, a wrong screen argument, or a list left behind.
#include <gtest/gtest.h>

#include "online/course_editor_screen.h"
#include "online/course_play_screens.h"
#include "online/online_routes.h"
#include "online/server_calls.h"
#include "online_client/list_fixture.h"
#include "platform/ui/label.h"
#include "services/context.h"
#include "shell/main_menu_screen.h"

namespace dg {
namespace {

// Adds two tools to the list fixture: a server path that fails on demand, and a course row
// detached from any list, whose lock and lifetime the test controls.
class FlowMendsTest : public testing::ListFixture {
  protected:
    // Returning true makes the status set here the final answer. The path is compared whole, so
    // failing "/course" leaves "/courses" working. Both values are captured by copy because the
    // handler outlives this call, and a new call replaces the earlier handler.
    void FailPath(const std::string& path, int status) {
        server.intercept = [path, status](const httplib::Request& req, httplib::Response& res) {
            if (req.path != path) return false;
            res.status = status;
            return true;
        };
    }
    // Only the course id is filled in, so playing has to fetch the course. The lock shows the test
    // when the flow has ended, and the alive token stands for the list that owns the row.
    std::shared_ptr<OnlineCourseRowViewDelegate> Row(int courseId, std::shared_ptr<Lock> lock,
                                                     ScreenAlive alive) {
        CourseSummaryModel summary;
        summary.course.id = courseId;
        return std::make_shared<OnlineCourseRowViewDelegate>(summary, lock, alive);
    }
};

TEST_F(FlowMendsTest, APanicDuringTheFetchStopsThePlayFlow) {
    int id =
        server.AddCourse(other, "Any", ServerCourseModel::SaveToString(CourseModel::CreateEmpty()));
    auto* list = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(Settle(list->lock()));
    // Set after the list has settled, so the only request left to fail is the fetch started by the
    // play click.
    FailPath("/course", 500);
    auto lock = std::make_shared<Lock>();
    auto alive = std::make_shared<const int>(0);
    Row(id, lock, alive)->HandlePlayClick();
    // A failed flow must still release its lock, or the list could never be used again.
    ASSERT_TRUE(RunUntil([&] { return !lock->locked; }));
    // Gives a flow that wrongly carried on enough time to open the play screen.
    Wait(2.5);
    EXPECT_EQ(Screen<OnlineCoursePlayScreen>(), nullptr);
    EXPECT_EQ(panicCount, 1);
    ASSERT_NE(PopupUI::Top(), nullptr);
    EXPECT_EQ(PopupUI::Top()->descriptionText->text, ServerAPI::SERVER_ERROR_MESSAGE);
    // The popup's Ok leads to the main menu.
    PopupUI::Top()->HandleRightClick();
    ASSERT_TRUE(RunUntil([&] { return Screen<MainMenuScreen>() && !ScreenManager::locked; }));
}

// A refused or failed page is asked for once; the list then waits for Retry
// (or the player's next choice) instead of asking every frame.
TEST_F(FlowMendsTest, AFailedPageIsNotAskedForAgainUntilRetry) {
    server.AddCourse(other, "Any");
    // A server error and a refusal have to end the same way: one request, one panic, one popup.
    for (int status : {500, 403}) {
        SCOPED_TRACE(status);
        // Each round starts from the menu with an empty log and counter, so the second status
        // meets a newly opened list.
        ASSERT_TRUE(Open<MainMenuScreen>());
        server.ClearRequests();
        panicCount = 0;
        FailPath("/courses", status);
        auto* list = Open<OnlineCourseListScreen>();
        ASSERT_TRUE(list);
        // Lets many frames pass; a list that asked again on each of them would show far more than
        // one request.
        Wait(3);
        EXPECT_EQ(RequestsTo("/courses").size(), 1u);
        EXPECT_EQ(panicCount, 1);
        EXPECT_TRUE(list->failed());
        EXPECT_TRUE(list->ui()->offlineGO->activeSelf());
        EXPECT_EQ(scene->FindAll<PopupUI>().size(), 1u);
        // Retry asks once more; the server answers now.
        server.intercept = nullptr;
        // Ok starts the way back to the menu, and Retry asks while that is under way. Neither may
        // leave a popup behind on the menu.
        PopupUI::Top()->HandleRightClick();
        list->HandleRetryClick();
        ASSERT_TRUE(RunUntil([&] { return Screen<MainMenuScreen>() && !ScreenManager::locked; }));
        Wait(0.5);
        EXPECT_EQ(scene->FindAll<PopupUI>().size(), 0u);
    }
}

// After Ok, a request still in flight that fails during the cover adds no
// second popup on the main menu.
TEST_F(FlowMendsTest, APanicWhileReturningToTheMenuAddsNoSecondPopup) {
    auto* list = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(Settle(list->lock()));
    ServerAPI::Panic("Something broke");
    ASSERT_NE(PopupUI::Top(), nullptr);
    PopupUI::Top()->HandleRightClick();
    // One frame lets the return to the menu begin, so the next panic falls into it.
    Frame();
    ServerAPI::Panic("Late failure");
    ASSERT_TRUE(RunUntil([&] { return Screen<MainMenuScreen>() && !ScreenManager::locked; }));
    Wait(1);
    EXPECT_EQ(scene->FindAll<PopupUI>().size(), 0u);
    // Once there, a new failure is told again.
    ServerAPI::Panic("Another one");
    // The silence covers only the way back; if it lasted longer, later failures would go unseen.
    EXPECT_NE(PopupUI::Top(), nullptr);
}

TEST_F(FlowMendsTest, ThePanicPopupsOkWaitsForARunningTransition) {
    auto* list = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(Settle(list->lock()));
    ServerAPI::Panic("Something broke");
    ASSERT_NE(PopupUI::Top(), nullptr);
    EXPECT_EQ(PopupUI::Top()->descriptionText->text, "Something broke");
    // A transition is running when Ok is pressed: the menu still opens after it.
    Screens::TransitionTo<PersonalCourseListScreen>();
    // Proves that the overlap is real; without a running transition the click below would test
    // nothing new.
    ASSERT_TRUE(ScreenManager::locked);
    PopupUI::Top()->HandleRightClick();
    // The menu has to win over the personal list, although that transition was started first.
    ASSERT_TRUE(RunUntil([&] { return Screen<MainMenuScreen>() && !ScreenManager::locked; }));
}

TEST_F(FlowMendsTest, PlayScreensWithoutASummaryShowTheLoadErrorAndLeave) {
    struct Case {
        const char* name;
        std::any data;
    };
    CourseSummaryModel broken;
    broken.course.id = 4;
    broken.course.data = "this is no course";
    // Three ways to lack a course: no argument, an argument of another type, and a summary of the
    // right type whose data cannot be decoded.
    const Case cases[] = {{"nothing", std::any{}},
                          {"wrong type", std::any{std::string("course")}},
                          {"undecodable", std::any{broken}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screens::TransitionTo<OnlineCoursePlayScreen>(c.data);
        ASSERT_TRUE(
            RunUntil([&] { return Screen<OnlineCoursePlayScreen>() && !ScreenManager::locked; }));
        // The screen still opens and reports the failure itself, so the player gets a popup and a
        // way out instead of a crash or an empty course.
        EXPECT_TRUE(Screen<OnlineCoursePlayScreen>()->loadFailed());
        ASSERT_NE(PopupUI::Top(), nullptr);
        EXPECT_EQ(PopupUI::Top()->descriptionText->text, PlayerCoursePlayScreen::LOAD_ERROR_TEXT);
        PopupUI::Top()->HandleRightClick();
        ASSERT_TRUE(
            RunUntil([&] { return Screen<OnlineCourseListScreen>() && !ScreenManager::locked; }));
        Wait(0.6);  // the popup slides away
    }
    // No run was recorded for a course that never loaded.
    EXPECT_TRUE(RequestsTo("/courses/run").empty());
}

TEST_F(FlowMendsTest, AFlowThatOutlivesItsListChangesNoScreen) {
    int id = server.AddCourse(other, "Late",
                              ServerCourseModel::SaveToString(CourseModel::CreateEmpty()));
    auto* list = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(Settle(list->lock()));
    // Shared with the server's thread, which waits in the handler until the test clears it.
    std::atomic<bool> hold{true};
    server.intercept = [&](const httplib::Request& req, httplib::Response&) {
        while (hold && req.path == "/course") std::this_thread::yield();
        return false;
    };
    auto lock = std::make_shared<Lock>();
    auto alive = std::make_shared<const int>(0);
    Row(id, lock, alive)->HandlePlayClick();
    // The player leaves the list while the course is fetched.
    alive.reset();
    Screens::TransitionTo<MainMenuScreen>();
    // The answer is still held here, so the menu has finished opening before the flow hears from
    // the server.
    Wait(2.5);
    hold = false;
    // The flow has to free its lock even though the list it came from is gone.
    ASSERT_TRUE(RunUntil([&] { return !lock->locked; }));
    // Time for a wrong screen change to show itself before the checks.
    Wait(2.5);
    EXPECT_NE(Screen<MainMenuScreen>(), nullptr);
    EXPECT_EQ(Screen<OnlineCoursePlayScreen>(), nullptr);
}

TEST_F(FlowMendsTest, ADeleteAnsweredAfterTheListWentTouchesNoRow) {
    server.AddCourse(me, "Mine");
    auto* list = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(Settle(list->lock()));
    // This pointer belongs to the list's rows and is used only while the list is still open.
    CourseRowView* row = list->ui()->Rows().at(0);
    row->delegate()->HandleDeleteClick();
    ASSERT_NE(PopupUI::Top(), nullptr);
    // The list is left with the popup still open; "Yes" comes afterwards.
    Screens::TransitionTo<MainMenuScreen>();
    PopupUI::Top()->HandleRightClick();
    ASSERT_TRUE(RunUntil([&] { return Screen<MainMenuScreen>() && !ScreenManager::locked; }));
    Wait(1);
    EXPECT_EQ(panicCount, 0);
}

TEST_F(FlowMendsTest, ACourseThatFailedToLoadIsSubmittedAsANewOne) {
    // Install comes first because submitCourse, called directly below, is a hook that has to be
    // set.
    OnlineRoutes::Install([] {});
    ServerCourseModel record;
    record.id = server.AddCourse(me, "Unreadable", "no course here");
    record.name = "Unreadable";
    record.data = "no course here";
    record.ownerId = me;
    Screens::TransitionTo<CourseEditorScreen>(record);
    ASSERT_TRUE(RunUntil([&] { return Screen<CourseEditorScreen>() && !ScreenManager::locked; }));
    ASSERT_TRUE(Screen<CourseEditorScreen>()->loadFailed());
    CourseEditorScreen::Submission submission;
    // The submission carries the unreadable course's id on purpose: the failed load, not a missing
    // id, must make it a new course.
    submission.id = record.id;
    submission.name = "Rebuilt";
    submission.course = CourseModel::CreateEmpty();
    RoutineHandle call = Context::StartRoutine(CourseEditorScreen::submitCourse(submission));
    // The accepted flag is read from this local after the routine has ended, so the submission has
    // to live that long.
    ASSERT_TRUE(RunUntil([&] { return !call.IsRunning(); }));
    EXPECT_TRUE(submission.accepted);
    // The unreadable course is left alone; the rebuilt one is new.
    EXPECT_EQ(server.CourseById(record.id).name, "Unreadable");
    int rebuilt = 0;
    {
        // The server's threads use the same map, so it is walked under the server's mutex, held
        // for this block only.
        std::lock_guard<std::mutex> lock(server.mutex);
        for (const auto& [id, course] : server.courses)
            if (course.name == "Rebuilt") rebuilt = id;
    }
    // Zero means that no course named "Rebuilt" was found; the next check rules out that the old
    // one was overwritten.
    EXPECT_NE(rebuilt, 0);
    EXPECT_NE(rebuilt, record.id);
    // The hooks are static and would otherwise carry over into later tests.
    CourseEditorScreen::submitCourse = nullptr;
    CourseEditorScreen::leave = nullptr;
}

}  // namespace
}  // namespace dg
