// The online screens and calls against the real course server binary, on a
// free loopback port with its own database.
#include <gtest/gtest.h>

#include <signal.h>
#include <fstream>
#include <regex>

#include "online/course_play_screens.h"
#include "online/pending_runs.h"
#include "online/server_calls.h"
#include "online_client/list_fixture.h"
#include "platform/node.h"
#include "platform/server/crypto.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "server/server_process.h"
#include "services/context.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

// Only the hash of this token goes into the server's moderators file.
constexpr const char* kToken = "moderator-token-for-tests";

// Gives each test its own server process and its own SQLite file in a temporary directory, so no
// courses or players carry over between tests. Results are checked from both sides: what the
// screens show, and what the server answers when asked again.
class RealServerTest : public testing::ClientGameFixture {
  protected:
    RealServerTest() {
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the server starts and is told to read it.
        std::ofstream(dir.File("moderators")) << "mod " << ToHex(Sha256(kToken)) << "\n";
        process = std::make_unique<testing::ServerProcess>(
            dir, "sqlite:" + dir.File("courses.db"),
            std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0", "--moderators",
                                     dir.File("moderators"), "--public-lists", "all"});
        // The port is known only once the process exists, so the client is pointed at it last.
        ServerInfo::info->baseUrl = "http://127.0.0.1:" + std::to_string(process->port) + "/";
    }
    // The environment belongs to the whole test program, so a token left in it would carry over to
    // the tests that follow.
    ~RealServerTest() override { unsetenv(ServerInfo::MODERATOR_TOKEN_ENV); }

    // True means only that the routine ended in time. Whether the request succeeded has to be read
    // from its `ok` flag or from Result().
    bool Call(Routine routine) {
        RoutineHandle handle = Context::StartRoutine(std::move(routine));
        return RunUntil([&] { return !handle.IsRunning(); });
    }
    // Submits a course (the duration tells courses apart) and says whether
    // the server took it.
    bool Submit(const std::string& name, int duration, int id = -1) {
        // An id of -1 asks for a new course.
        CourseModel course = CourseModel::CreateEmpty();
        course.duration = duration;
        bool ok = false;
        EXPECT_TRUE(Call(ServerCalls::SubmitCourse(id, name, course, &ok)));
        return ok;
    }
    // The list call needs the player's id, so the player is fetched first. Nothing comes back when
    // that step fails, so callers check the result before using the rows.
    std::optional<CourseListModel> List(const std::string& query) {
        auto player = PlayerStore::Get();
        Call(player->Execute());
        if (!player->Result()) return std::nullopt;
        auto page = ServerCalls::GetCourses(query, player->Result()->id, 0, 15);
        Call(page->Execute());
        return page->Result();
    }

    // Declared before `process` so that it outlives it: the server is gone before the directory
    // with its database is cleaned up.
    testing::TempDir dir;
    std::unique_ptr<testing::ServerProcess> process;
};

// With 105 courses on the server and a list that stops at 90, the end of the scrolling has to come
// from the client's own cap and not from a lack of courses.
TEST_F(RealServerTest, PagesFillTheOnlineListByFifteenUpToNinetyRows) {
    // Fifteen courses is the most one player may have: seven players make 105.
    int duration = 10;
    // `duration` runs on across the players, from 10 to 114, so no two courses are alike.
    for (int p = 0; p < 7; ++p) {
        BecomePlayer("builder-device-" + std::to_string(p));
        for (int i = 0; i < 15; ++i, ++duration)
            ASSERT_TRUE(Submit("C" + std::to_string(duration), duration));
    }
    BecomePlayer("player-device");
    auto* screen = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Settle(screen->lock()));
    std::vector<int> counts{screen->ui()->CourseCount()};
    // The first five scrolls bring the list from 15 to 90 rows; the last two check that it stays
    // there.
    for (int i = 0; i < 7; ++i) {
        screen->HandleScrollToBottom();
        ASSERT_TRUE(Settle(screen->lock()));
        counts.push_back(screen->ui()->CourseCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{15, 30, 45, 60, 75, 90, 90, 90}));
    // The server's access log holds every page asked for; it is complete
    // once the server has stopped.
    process->Signal(SIGTERM);
    // Exit code 0 shows that the server shut down in order after the signal, which the log check
    // below depends on.
    ASSERT_EQ(process->WaitExit(10), 0);
    std::ifstream log(process->logFile);
    std::string line;
    int maxOffset = -1, pages = 0;
    std::regex offset("offset=(\\d+)");
    while (std::getline(log, line)) {
        std::smatch m;
        // Submitted courses go to the same path but carry no offset, so only list pages are
        // counted.
        if (line.find("/courses") == std::string::npos || !std::regex_search(line, m, offset))
            continue;
        ++pages;
        maxOffset = std::max(maxOffset, std::stoi(m[1]));
    }
    // Six pages have the offsets 0, 15, 30, 45, 60 and 75, so the two scrolls at the cap sent no
    // request at all. A failure prints the start of the log.
    EXPECT_EQ(pages, 6) << testing::ReadWholeFile(process->logFile).substr(0, 900);
    EXPECT_EQ(maxOffset, 75);
    EXPECT_EQ(panicCount, 0);
}

TEST_F(RealServerTest, SubmittedCoursesShowOnThePersonalListWithCleanNames) {
    ASSERT_GT(process->port, 0);
    ASSERT_TRUE(Submit("   Loop   ", 40));
    ASSERT_TRUE(Submit(std::string(40, 'x'), 41));
    auto* screen = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Settle(screen->lock()));
    // The newest course comes first. The 40 letters were cut to 32, and the spaces around the
    // other name were trimmed.
    EXPECT_EQ(Names(screen->ui()), (std::vector<std::string>{std::string(32, 'x'), "Loop"}));
    EXPECT_EQ(panicCount, 0);
}

// The cases stand on both sides of the limits: 2 and 17 characters are held back, 3 and 16 are
// accepted.
TEST_F(RealServerTest, UsernameLengthsAndTheServersAnswer) {
    auto* screen = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(Settle(screen->lock()));
    CourseListUI* ui = screen->ui();
    struct Case {
        std::string name;
        bool sent;
    };
    const Case cases[] = {
        {"ab", false}, {std::string(17, 'n'), false}, {"Neo", true}, {std::string(16, 'm'), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->HandleEditUsernameClick();
        ui->usernameField->SetText(c.name);
        ui->HandleConfirmUsernameClick();
        // Waiting for the spinner to be off serves both kinds of case, since a name that is not
        // sent has no answer to wait for.
        ASSERT_TRUE(RunUntil([&] { return !ui->usernameSpinner->activeSelf(); }));
        if (c.sent) {
            auto player = PlayerStore::Get();
            ASSERT_TRUE(Call(player->Execute()));
            EXPECT_EQ(player->Result()->username, c.name);
            EXPECT_EQ(ui->usernameText->text, c.name);
        } else {
            // After a refused name the field stays open, so the player can correct it.
            EXPECT_TRUE(ui->usernameField->node().activeSelf());
        }
    }
    EXPECT_EQ(panicCount, 0);
}

TEST_F(RealServerTest, DeleteFromThePersonalList) {
    ASSERT_TRUE(Submit("Gone", 30));
    ASSERT_TRUE(Submit("Kept", 31));
    auto* screen = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(Settle(screen->lock()));
    ASSERT_EQ(Names(screen->ui()), (std::vector<std::string>{"Kept", "Gone"}));
    // Row 1 is "Gone", because the newer "Kept" is listed above it. The click only opens a popup;
    // its right button confirms the deletion.
    screen->ui()->Rows()[1]->delegate()->HandleDeleteClick();
    ASSERT_NE(PopupUI::Top(), nullptr);
    PopupUI::Top()->HandleRightClick();
    // Both conditions are needed: the row count shows that the list was refreshed, and the free
    // lock that the whole flow has ended.
    ASSERT_TRUE(
        RunUntil([&] { return !screen->lock().locked && Names(screen->ui()).size() == 1; }));
    // Asked from the server again, so a row that vanished only on the screen would not pass.
    auto mine = List(ServerCalls::OWNED_BY_CURRENT);
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->courses.size(), 1u);
    EXPECT_EQ(mine->courses[0].course.name, "Kept");
}

TEST_F(RealServerTest, TheFifteenCourseLimitIsShownOnCreateAndTheServersRefusalToo) {
    for (int i = 0; i < ServerCalls::MAX_COURSE_COUNT_PER_PLAYER; ++i)
        ASSERT_TRUE(Submit("Course " + std::to_string(i), 20 + i));
    // The call goes straight to the server without the screen's own check, so this refusal is the
    // server's and shows up as one panic.
    EXPECT_FALSE(Submit("One too many", 99));
    EXPECT_EQ(panicCount, 1);
    EXPECT_FALSE(ServerAPI::panicMessage.empty());
    EXPECT_NE(ServerAPI::panicMessage, ServerAPI::SERVER_ERROR_MESSAGE);  // the server's own words
    Run(1);
    // The panic's popup has to be closed first, or the check at the end could find it on top in
    // place of the limit popup.
    if (PopupUI* popup = PopupUI::Top()) popup->HandleRightClick();
    Wait(3);
    auto* screen = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(Settle(screen->lock()));
    EXPECT_EQ(screen->ui()->CourseCount(), 15);
    // This time the screen itself stops the player: the create button leads to a popup instead of
    // a new course.
    screen->HandleCreateClick();
    ASSERT_NE(PopupUI::Top(), nullptr);
    EXPECT_EQ(PopupUI::Top()->titleText->text, "Course Limit");
}

TEST_F(RealServerTest, PlayingSomeonesCourseRecordsOneClearedRunWithTheRating) {
    BecomePlayer("author-device-1");
    ASSERT_TRUE(Submit("Theirs", 50));
    auto theirs = List(ServerCalls::OWNED_BY_CURRENT);
    ASSERT_TRUE(theirs && theirs->courses.size() == 1);
    int courseId = theirs->courses[0].course.id;
    BecomePlayer("player-device");
    auto player = PlayerStore::Get();
    ASSERT_TRUE(Call(player->Execute()));
    const int me = player->Result()->id;
    auto listed = List("Yours");  // a row as a list would hold it: no data
    auto summary = ServerCalls::GetCourse(me, courseId);
    ASSERT_TRUE(Call(summary->Execute()));
    ASSERT_TRUE(summary->Result());
    CourseSummaryModel row = *summary->Result();
    // Rows in a list come without course data. Emptying it here makes the play flow fetch the
    // course before the screen can open.
    row.course.data.clear();
    auto lock = std::make_shared<Lock>();
    auto alive = std::make_shared<const int>(0);
    auto delegate = std::make_shared<OnlineCourseRowViewDelegate>(row, lock, alive);
    // Two taps: the second finds the flow's lock held and does nothing.
    delegate->HandlePlayClick();
    EXPECT_TRUE(lock->locked);
    delegate->HandlePlayClick();
    // The screen can exist before its transition is over, so the wait also covers the manager's
    // lock.
    ASSERT_TRUE(
        RunUntil([&] { return Screen<OnlineCoursePlayScreen>() && !ScreenManager::locked; }));
    EXPECT_FALSE(lock->locked);
    auto* play = Screen<OnlineCoursePlayScreen>();
    EXPECT_EQ(play->courseId(), courseId);
    EXPECT_FALSE(play->loadFailed());  // the flow fetched the course's data again
    ASSERT_NE(play->editor(), nullptr);
    EXPECT_EQ(play->editor()->state(), CourseEditor::PRE_PLAY);
    // A won run, a like on the success summary, then continue: the run
    // recorded says cleared, with the like.
    CourseEditor* editor = play->editor();
    editor->ToPlayMode();
    Frame();
    // The win is triggered directly, so the test needs no drive to the finish.
    editor->HandleWin();
    ASSERT_TRUE(RunUntil([&] { return editor->state() == CourseEditor::SUCCESS; }));
    editor->HandleLikeClick();
    play->HandleContinueAfterRun();
    ASSERT_TRUE(
        RunUntil([&] { return Screen<OnlineCourseListScreen>() && !ScreenManager::locked; }));
    auto mine = ServerCalls::GetCourse(me, courseId);
    ASSERT_TRUE(Call(mine->Execute()));
    ASSERT_TRUE(mine->Result());
    EXPECT_TRUE(mine->Result()->run.like);
    EXPECT_TRUE(mine->Result()->run.cleared);
    // The clear and the like arrive as one run, and the second tap on play has not added another.
    EXPECT_EQ(mine->Result()->runCount, 1);
    EXPECT_EQ(panicCount, 0);
    (void)listed;
}

TEST_F(RealServerTest, ARefusedDeleteShowsTheServersMessageOnce) {
    BecomePlayer("author-device-2");
    ASSERT_TRUE(Submit("Not yours", 60));
    int id = List(ServerCalls::OWNED_BY_CURRENT)->courses.at(0).course.id;
    BecomePlayer("player-device");
    // Starts true, so the false below proves that the call wrote its answer.
    bool ok = true;
    ASSERT_TRUE(Call(ServerCalls::DeleteCourse(id, &ok)));
    EXPECT_FALSE(ok);
    EXPECT_EQ(panicCount, 1);
    EXPECT_NE(ServerAPI::panicMessage, ServerAPI::SERVER_ERROR_MESSAGE);
    // A second refusal while the popup shows adds no second popup.
    ASSERT_TRUE(Call(ServerCalls::DeleteCourse(id, &ok)));
    Frame();
    // Both refusals have been handled by now, so a single popup shows that the second one did not
    // stack on the first.
    EXPECT_EQ(scene->FindAll<PopupUI>().size(), 1u);
}

// A dead server costs the player no wait and no run: the list goes offline,
// a run and a rating wait in the queue, a submitted course says at once that
// it is not sent; once the server is started again, the queue is delivered.
TEST_F(RealServerTest, ADeadServerIsOfflineAtOnceAndItsRunsWaitUntilItIsBack) {
    ASSERT_TRUE(Submit("Before", 70));
    const int courseId = List(ServerCalls::OWNED_BY_CURRENT)->courses.at(0).course.id;
    BecomePlayer("player-device");
    // The id is fetched while the server still runs, because the final check needs it and a dead
    // server could not give it.
    const int me = [&] {
        auto player = PlayerStore::Get();
        Call(player->Execute());
        return player->Result() ? player->Result()->id : -1;
    }();
    ASSERT_GE(me, 0);
    // The database file stays in `dir`, which is what lets a later process take over with the same
    // courses.
    process.reset();  // SIGKILL
    auto* screen = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Settle(screen->lock()));
    EXPECT_TRUE(screen->ui()->offlineGO->activeSelf());

    // Each entry pairs a label for failure messages with a call that reports through two flags:
    // whether it was accepted, and whether the server was out of reach.
    struct Send {
        const char* what;
        std::function<Routine(bool*, bool*)> call;
    } sends[] = {
        {"a cleared run with a like",
         [&](bool* ok, bool* offline) {
             return ServerCalls::SubmitRun(courseId, true, false, false, true, ok, offline);
         }},
        {"a report",
         [&](bool* ok, bool* offline) {
             return ServerCalls::SubmitRun(courseId, false, false, true, false, ok, offline);
         }},
        {"a course",
         [&](bool* ok, bool* offline) {
             return ServerCalls::SubmitCourse(-1, "Offline", CourseModel::CreateEmpty(), ok, {},
                                              offline);
         }},
    };
    for (const Send& send : sends) {
        SCOPED_TRACE(send.what);
        // Both flags start as the opposite of what is expected, so a call that leaves them
        // untouched fails the checks.
        bool ok = true, offline = false;
        const double start = GameClock::TimePrecise();
        RoutineHandle handle = Context::StartRoutine(send.call(&ok, &offline));
        ASSERT_TRUE(RunUntil([&] { return !handle.IsRunning(); }, 5));
        EXPECT_LT(GameClock::TimePrecise() - start, 5.0);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(offline);
    }
    // Being offline is an expected state and raises no panic, unlike a refusal by a running
    // server.
    EXPECT_EQ(panicCount, 0);
    const std::vector<PendingRun> waiting = PendingRuns().All();
    // Three calls were made but only two wait: the course is not queued, so its player has to
    // submit it again.
    ASSERT_EQ(waiting.size(), 2u);
    // The flags are like, dislike, report and cleared, in the order given to SubmitRun; the last
    // field is empty because no recorded run was passed.
    EXPECT_EQ(waiting[0], (PendingRun{courseId, true, false, false, true, {}}));
    EXPECT_EQ(waiting[1], (PendingRun{courseId, false, false, true, false, {}}));
    // Still dead: a round sends nothing and keeps everything.
    ASSERT_TRUE(Call(PendingRuns::Send()));
    EXPECT_EQ(PendingRuns().size(), 2u);

    // The same database on a new server: the queue goes, oldest first.
    process = std::make_unique<testing::ServerProcess>(
        dir, "sqlite:" + dir.File("courses.db"),
        std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0", "--public-lists",
                                 "all"},
        "restarted");
    ASSERT_GT(process->port, 0) << testing::ReadWholeFile(process->errFile);
    // The new process has a port of its own, so the client must be pointed at it before the queue
    // is sent.
    ServerInfo::info->baseUrl = "http://127.0.0.1:" + std::to_string(process->port) + "/";
    ASSERT_TRUE(Call(PendingRuns::Send()));
    EXPECT_EQ(PendingRuns().size(), 0u);
    auto mine = ServerCalls::GetCourse(me, courseId);
    ASSERT_TRUE(Call(mine->Execute()));
    ASSERT_TRUE(mine->Result());
    // The report was delivered after the clear and says cleared is false, yet the clear still
    // stands: a later run does not take it back.
    EXPECT_TRUE(mine->Result()->run.cleared);
    EXPECT_TRUE(mine->Result()->run.report);
    EXPECT_EQ(panicCount, 0);
}

}  // namespace
}  // namespace dg
