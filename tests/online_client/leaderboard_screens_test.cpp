// The leaderboards as a player meets them, against the real course server:
// the success summary of a cleared course, a list row's board and the daily
// course on the menu's online page.
#include <gtest/gtest.h>

#include <thread>

#include "course/base64.h"
#include "course/run_file.h"
#include "editor/course_editor.h"
#include "online/course_play_screens.h"
#include "online/daily_card.h"
#include "online/leaderboard_calls.h"
#include "online/leaderboard_panel.h"
#include "online/leaderboard_view.h"
#include "online/online_summary_board.h"
#include "online/pending_runs.h"
#include "online/server_calls.h"
#include "online_client/list_fixture.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/ui/label.h"
#include "play/run_player.h"
#include "presentation/press_button.h"
#include "runs/run_courses.h"
#include "server/server_process.h"
#include "services/context.h"
#include "shell/main_menu_screen.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

class LeaderboardScreensTest : public testing::ClientGameFixture {
  protected:
    LeaderboardScreensTest() {
        process = std::make_unique<testing::ServerProcess>(
            dir, "sqlite:" + dir.File("courses.db"),
            std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0",
                                     "--public-lists", "all"});
        ServerInfo::info->baseUrl = "http://127.0.0.1:" + std::to_string(process->port) + "/";
    }
    bool Call(Routine routine) {
        RoutineHandle handle = Context::StartRoutine(std::move(routine));
        return RunUntil([&] { return !handle.IsRunning(); });
    }
    // Drives `course` straight; the run as base64. On a thread of its own,
    // since a world of its own puts its own asset table on its thread.
    static std::string RecordRun(const CourseModel& course, int wait = 0) {
        std::string out;
        std::thread([&] {
            SessionStart start;
            PlaySession session(course, start);
            for (int f = 1; f < 4000 && !session.ended(); ++f)
                session.Frame(SteeringPointer(0.0f, f > wait, start.screenWidth), 1.0f / 60);
            if (session.run()) out = Base64Encode(EncodeRun(*session.run()));
        }).join();
        return out;
    }
    int PlayerId() {
        auto player = PlayerStore::Get();
        Call(player->Execute());
        return player->Result() ? player->Result()->id : 0;
    }
    // A straight road by "Builder", who holds the only time on it; the
    // course's id. Later calls come from the player's own device.
    int RoadWithATime(const std::string& name) {
        BecomePlayer("builder-device");
        bool ok = false;
        Call(ServerCalls::SetUsername("Builder", &ok));
        const CourseModel road = testing::StraightRoad(100);
        Call(ServerCalls::SubmitCourse(-1, name, road, &ok, RecordRun(road)));
        EXPECT_TRUE(ok);
        auto page = ServerCalls::GetCourses("Yours", PlayerId(), 0, 15);
        Call(page->Execute());
        const int id = page->Result() ? page->Result()->courses.at(0).course.id : -1;
        std::optional<RunVerdictModel> verdict;
        Call(
            LeaderboardCalls::SubmitClear(id, false, false, false, RecordRun(road), &ok, &verdict));
        EXPECT_TRUE(verdict && verdict->accepted);
        BecomePlayer("player-device");
        return id;
    }
    static std::string Rows(const LeaderboardView* view) {
        return view && view->rowsText ? view->rowsText->text : std::string();
    }

    testing::TempDir dir;
    std::unique_ptr<testing::ServerProcess> process;
};

TEST_F(LeaderboardScreensTest, ACoursesSummaryShowsItsBoardWithWhereTheRunRanks) {
    const int id = RoadWithATime("Road");
    auto summary = ServerCalls::GetCourse(PlayerId(), id);
    ASSERT_TRUE(Call(summary->Execute()));
    ASSERT_TRUE(summary->Result());
    Screens::TransitionTo<OnlineCoursePlayScreen>(*summary->Result());
    ASSERT_TRUE(
        RunUntil([&] { return Screen<OnlineCoursePlayScreen>() && !ScreenManager::locked; }));
    auto* play = Screen<OnlineCoursePlayScreen>();
    ASSERT_TRUE(play->editor());
    // Pressed in the middle and held still: the car drives straight to the finish.
    Input::SetMousePresent(true);
    Input::SetMousePosition({Screen::width() / 2.0f, Screen::height() / 3.0f});
    Input::SetMouseButton(kMouseLeft, true);
    const bool won = RunUntil([&] { return play->editor()->state() == CourseEditor::SUCCESS; }, 30);
    Input::SetMouseButton(kMouseLeft, false);
    ASSERT_TRUE(won);
    OnlineSummaryBoard* board = play->summaryBoard();
    ASSERT_TRUE(board);
    ASSERT_TRUE(RunUntil([&] { return board->board().has_value(); }));
    EXPECT_TRUE(board->shown());
    EXPECT_NE(Rows(board->view()).find("Builder"), std::string::npos) << Rows(board->view());
    // As fast as the builder's, and set later: second once checked.
    EXPECT_NE(board->view()->footerText->text.find("#2 once checked"), std::string::npos)
        << board->view()->footerText->text;
    EXPECT_TRUE(board->raceBestButton()->node().activeSelf());
    EXPECT_EQ(panicCount, 0);
}

TEST_F(LeaderboardScreensTest, ARowOpensItsCoursesBoardLoadedEmptyOrOffline) {
    RoadWithATime("Timed road");
    // An untimed course of the player's own: nobody has a time on it.
    bool ok = false;
    Call(ServerCalls::SubmitCourse(-1, "Fresh road", testing::StraightRoad(110), &ok));
    ASSERT_TRUE(ok);
    auto* screen = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Settle(screen->lock()));
    LeaderboardPanel* panel = screen->board();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->open());
    struct Case {
        const char* course;
        const char* shows;
    };
    const Case cases[] = {{"Timed road", "Builder"}, {"Fresh road", "No times yet"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        CourseRowView* row = nullptr;
        for (CourseRowView* r : screen->ui()->Rows())
            if (r->delegate()->GetName() == c.course) row = r;
        ASSERT_TRUE(row);
        ASSERT_TRUE(row->boardButton->node().activeSelf());
        row->boardButton->onClick.Invoke();
        EXPECT_TRUE(panel->open());
        EXPECT_EQ(Rows(panel->view()), LeaderboardView::LOADING_TEXT);
        ASSERT_TRUE(RunUntil([&] { return !panel->loading(); }));
        EXPECT_NE(Rows(panel->view()).find(c.shows), std::string::npos) << Rows(panel->view());
        EXPECT_EQ(panel->view()->titleText->text, c.course);
        // Back closes the board and leaves the list where it was.
        screen->HandleBackClick();
        EXPECT_FALSE(panel->open());
        EXPECT_TRUE(Screen<OnlineCourseListScreen>());
    }
    // With the server gone the board says so instead of panicking.
    process.reset();
    PlayerStore::Clear();
    screen->OpenBoard(
        *static_cast<OnlineCourseRowViewDelegate*>(screen->ui()->Rows().front()->delegate()));
    ASSERT_TRUE(RunUntil([&] { return !panel->loading(); }, 30));
    EXPECT_TRUE(panel->fetched().offline);
    EXPECT_EQ(Rows(panel->view()), panel->fetched().FailureText());
    EXPECT_EQ(panicCount, 0);
}

// A clear made while the server is dead keeps its run in the pending queue:
// once the server is back the run is checked and ranked, nothing lost.
TEST_F(LeaderboardScreensTest, AClearMadeOfflineIsRankedWhenTheServerIsBack) {
    const int id = RoadWithATime("Offline road");
    // A run of the player's own: Builder's bytes would be refused as taken.
    const std::string run = RecordRun(testing::StraightRoad(100), 10);
    const int me = PlayerId();
    process.reset();
    PlayerStore::Clear();
    bool ok = true;
    ASSERT_TRUE(Call(LeaderboardCalls::SubmitClear(id, true, false, false, run, &ok)));
    EXPECT_FALSE(ok);
    std::vector<PendingRun> waiting = PendingRuns().All();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0], (PendingRun{id, true, false, false, true, run}));
    EXPECT_EQ(panicCount, 0);

    process = std::make_unique<testing::ServerProcess>(
        dir, "sqlite:" + dir.File("courses.db"),
        std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0", "--public-lists",
                                 "all"},
        "back");
    ServerInfo::info->baseUrl = "http://127.0.0.1:" + std::to_string(process->port) + "/";
    ASSERT_TRUE(Call(PendingRuns::Send()));
    EXPECT_EQ(PendingRuns().size(), 0u);
    auto board = LeaderboardCalls::GetLeaderboard(me, id);
    ASSERT_TRUE(Call(board->Execute()));
    ASSERT_TRUE(board->Result());
    ASSERT_TRUE(board->Result()->own) << "the waiting run was not ranked";
    EXPECT_EQ(board->Result()->entries.size(), 2u);
    EXPECT_EQ(panicCount, 0);
}

// Old entries keep their clears but drop their runs, so a long time offline
// never grows the store without end.
TEST(PendingRunsStore, KeepsTheNewestRunsAndReadsDamagedEntriesAsDefaults) {
    SettingsStore store(":memory:");
    PendingRuns queue(&store);
    for (size_t i = 0; i < PendingRuns::MAX_RUNS + 5; ++i)
        queue.Add({static_cast<int>(i), false, false, false, true, "run" + std::to_string(i)});
    const std::vector<PendingRun> all = queue.All();
    ASSERT_EQ(all.size(), PendingRuns::MAX_RUNS + 5);
    EXPECT_TRUE(all.front().run.empty());
    EXPECT_TRUE(all.front().cleared);
    EXPECT_EQ(all.back().run, "run" + std::to_string(PendingRuns::MAX_RUNS + 4));
    store.SetString(PendingRuns::KEY, R"([{"courseId":3,"like":"yes","run":7},{"courseId":"x"}])");
    const std::vector<PendingRun> damaged = queue.All();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0], (PendingRun{3, false, false, false, false, ""}));
}

TEST_F(LeaderboardScreensTest, TheOnlinePageShowsTheDailyCourseWithItsBoardAndPlaysIt) {
    const int id = RoadWithATime("Daily road");
    // The main page alone asks the server nothing.
    Screens::TransitionTo<MainMenuScreen>();
    ASSERT_TRUE(RunUntil([&] { return Screen<MainMenuScreen>() && !ScreenManager::locked; }));
    DailyCard* daily = Screen<MainMenuScreen>()->daily();
    ASSERT_TRUE(daily);
    Wait(0.5);
    EXPECT_FALSE(daily->loading());
    EXPECT_FALSE(daily->course());

    Screen<MainMenuScreen>()->HandleOnlineClick();
    EXPECT_TRUE(daily->loading());
    ASSERT_TRUE(RunUntil([&] { return !daily->loading(); }));
    ASSERT_TRUE(daily->course());
    EXPECT_EQ(daily->course()->course.id, id);
    EXPECT_EQ(daily->view()->titleText->text, "Daily road");
    EXPECT_NE(Rows(daily->view()).find("Builder"), std::string::npos) << Rows(daily->view());
    ASSERT_TRUE(daily->playButton()->node().activeSelf());

    daily->playButton()->onClick.Invoke();
    ASSERT_TRUE(
        RunUntil([&] { return Screen<OnlineCoursePlayScreen>() && !ScreenManager::locked; }));
    EXPECT_EQ(Screen<OnlineCoursePlayScreen>()->courseId(), id);
    EXPECT_EQ(panicCount, 0);
}

}  // namespace
}  // namespace dg
