/*
 * Drives the moderation tool frame by frame and reads what it shows from the labels of an overlay
 * pass. In the first fixture an author submits a course to a server process and two players report
 * it; then the moderator's token goes into the environment and the tool is added to the scene. The
 * tests call the tool's actions directly and wait, passing frames, for a label or a state. The
 * last test swaps the server process for the small local server, which accepts a course that does
 * not decode.
 */
#include "online/report_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "online/server_calls.h"
#include "online_client/list_fixture.h"
#include "platform/overlay.h"
#include "platform/server/crypto.h"
#include "server/server_process.h"
#include "services/context.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

// The server process gets only the SHA-256 of this, the client the plain text through the
// environment.
constexpr const char* kToken = "moderator-token-for-tests";

// Labels of the tool's last pass.
std::vector<std::string> Labels() {
    // Keeps the order of drawing and leaves out calls of other kinds, so a comparison with a whole
    // vector also proves that no further label was drawn.
    std::vector<std::string> out;
    for (const Overlay::Call& c : Overlay::calls())
        if (c.kind == Overlay::Call::Kind::Label) out.push_back(c.text);
    return out;
}

class ReportManagerTest : public testing::ClientGameFixture {
  protected:
    ReportManagerTest() {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the server starts and is given its path.
        std::ofstream(dir.File("moderators")) << "mod " << ToHex(Sha256(kToken)) << "\n";
        process = std::make_unique<testing::ServerProcess>(
            dir, "sqlite:" + dir.File("courses.db"),
            std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0", "--moderators",
                                     dir.File("moderators"), "--log-format", "text",
                                     "--public-lists", "all"});
        // The port is known only once the process object exists. Request paths lose their leading
        // slash, so the base has to end in one.
        ServerInfo::info->baseUrl = "http://127.0.0.1:" + std::to_string(process->port) + "/";
    }
    // The environment belongs to the whole test program. Clearing the token here also covers tests
    // that a failed ASSERT ends early, so the next one starts without it.
    ~ReportManagerTest() override { unsetenv(ServerInfo::MODERATOR_TOKEN_ENV); }

    // True means that the routine ended in time, not that the server accepted the call; callers
    // look at the result for that.
    bool Call(Routine routine) {
        RoutineHandle handle = Context::StartRoutine(std::move(routine));
        return RunUntil([&] { return !handle.IsRunning(); });
    }
    // Asks as whichever player BecomePlayer chose last; -1 stands for a lookup that gave no
    // player.
    int PlayerId() {
        auto player = PlayerStore::Get();
        Call(player->Execute());
        return player->Result() ? player->Result()->id : -1;
    }
    // A course by `author`, reported by two other players; returns its id.
    int ReportedCourse(const std::string& author, int duration) {
        // The current player changes on the way: afterwards it is the second reporter, so callers
        // switch again before acting as moderator or author.
        BecomePlayer(author);
        CourseModel course = CourseModel::CreateEmpty();
        course.duration = duration;
        EXPECT_TRUE(Call(ServerCalls::SubmitCourse(-1, "By " + author, course)));
        auto mine = ServerCalls::GetCourses(ServerCalls::OWNED_BY_CURRENT, PlayerId(), 0, 15);
        Call(mine->Execute());
        // The first entry is the new course only because the author has no other one; callers pass
        // a fresh author name each time.
        int id = mine->Result()->courses.at(0).course.id;
        for (const char* reporter : {"reporter-device-1", "reporter-device-2"}) {
            BecomePlayer(reporter);
            EXPECT_TRUE(Call(ServerCalls::SubmitRun(id, false, false, true, false)));
        }
        return id;
    }
    // Needs both steps: a device of its own and the token, which replaces a value already set.
    void BecomeModerator() {
        BecomePlayer("moderator-device");
        setenv(ServerInfo::MODERATOR_TOKEN_ENV, kToken, 1);
    }
    // Frames with the overlay pass the windowed game makes.
    bool PassUntil(const std::function<bool()>& done) {
        // The pass runs inside the condition, so done() judges labels drawn just before it and not
        // those of an earlier frame.
        return RunUntil([&] {
            Overlay::Pass(*scene);
            return done();
        });
    }
    // Compares whole labels; a part of a longer text does not count.
    bool Shows(const std::string& text) {
        auto labels = Labels();
        return std::find(labels.begin(), labels.end(), text) != labels.end();
    }

    // Declared before the process because members are destroyed in reverse order: the server goes
    // first, while its database directory still exists.
    testing::TempDir dir;
    std::unique_ptr<testing::ServerProcess> process;
};

TEST_F(ReportManagerTest, WithNothingReportedItSaysSoForGood) {
    BecomeModerator();
    auto* tool = scene->CreateNode("Moderation")->AddBehaviour<ReportManager>();
    Frame();
    Overlay::Pass(*scene);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Reported", "Loading.."}));
    // done() turns true with an empty queue; the passes after it check that the closing text
    // replaces "Loading.." and stays.
    ASSERT_TRUE(PassUntil([&] { return tool->done(); }));
    Overlay::Pass(*scene);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Reported", "No course to report"}));
    Wait(1);
    Overlay::Pass(*scene);
    EXPECT_TRUE(Shows("No course to report"));
}

// Without a token the server shows no reported course: the tool says the
// token is missing instead of "No course to report", and Retry goes on.
// A refused action is told, and the course has left the queue all the same.
TEST_F(ReportManagerTest, AMissingTokenAndARefusedActionAreTold) {
    const std::string author = "author-refused";
    ReportedCourse(author, 40);
    // The token is not set yet, so this first fetch goes out without it.
    auto* tool = scene->CreateNode("Moderation")->AddBehaviour<ReportManager>();
    ASSERT_TRUE(PassUntil([&] { return Shows(ReportManager::NO_TOKEN_TEXT); }));
    EXPECT_FALSE(Shows("No course to report"));
    BecomeModerator();
    tool->Retry();
    ASSERT_TRUE(PassUntil([&] { return Shows("Name=By " + author); }));
    // The token is taken away before the delete reaches the server.
    unsetenv(ServerInfo::MODERATOR_TOKEN_ENV);
    // The course leaves the queue within this call, before a frame has passed, so the refusal
    // arrives when the tool has already moved on.
    tool->DeletePlayer();
    EXPECT_EQ(tool->queued(), 0u);
    ASSERT_TRUE(PassUntil([&] { return !tool->locked() && !tool->actionNotice().empty(); }));
    // rfind with position 0 tests for a prefix; the reason after it is left open.
    EXPECT_EQ(tool->actionNotice().rfind("Delete player refused: ", 0), 0u);
    EXPECT_TRUE(PassUntil([&] { return Shows(tool->actionNotice()); }));
    EXPECT_EQ(panicCount, 0);
}

TEST_F(ReportManagerTest, AFailedFetchIsToldAndNotRepeatedEveryPass) {
    BecomeModerator();
    // The base URL still names the old port, so the fetch meets a connection error and not a
    // refusal.
    process.reset();  // the server is gone
    scene->CreateNode("Moderation")->AddBehaviour<ReportManager>();
    ASSERT_TRUE(PassUntil([&] { return Shows(ReportManager::LOAD_FAILED_TEXT); }));
    EXPECT_EQ(panicCount, 1);
    // Passes go on; no new fetch, so no new panic.
    double end = GameClock::TimePrecise() + 180;
    // 180 seconds of game time give a repeated fetch room to fail as well, which would raise the
    // panic count to 2.
    ASSERT_TRUE(PassUntil([&] { return GameClock::TimePrecise() >= end; }));
    EXPECT_EQ(panicCount, 1);
    EXPECT_TRUE(Shows(ReportManager::LOAD_FAILED_TEXT));
}

TEST_F(ReportManagerTest, ValidateDeleteAndDeletePlayerMoveOnAndActOnTheServer) {
    struct Case {
        const char* action;
        bool courseLives;  // for its owner, afterwards
        // False for a validated course too: it stays with its owner but is no longer listed as
        // reported.
        bool stillReported;
    };
    const Case cases[] = {
        {"Validate", true, false}, {"Delete", false, false}, {"Delete player", false, false}};
    int duration = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Built from the duration before the increment below: the first case uses author-30 with
        // 30 seconds, the second author-31 with 31. Each case so has its own author and course.
        const std::string author = std::string("author-") + std::to_string(duration);
        int id = ReportedCourse(author, duration++);
        BecomeModerator();
        auto* tool = scene->CreateNode("Moderation")->AddBehaviour<ReportManager>();
        ASSERT_TRUE(PassUntil([&] { return Shows("Name=By " + author); }));
        if (std::string(c.action) == "Validate") tool->Validate();
        if (std::string(c.action) == "Delete") tool->Delete();
        if (std::string(c.action) == "Delete player") tool->DeletePlayer();
        EXPECT_EQ(tool->queued(), 0u);  // moved on at once
        ASSERT_TRUE(PassUntil([&] { return tool->done(); }));
        EXPECT_EQ(panicCount, 0);
        auto reported = ServerCalls::GetCourses(ServerCalls::REPORTED, 0, 0, 15);
        // Without this flag the request carries no token and the list would lack the course in any
        // case, so the check below would prove nothing.
        reported->call.moderator = true;
        ASSERT_TRUE(Call(reported->Execute()));
        bool listed = false;
        for (const auto& s : reported->Result()->courses) listed = listed || s.course.id == id;
        EXPECT_EQ(listed, c.stillReported);
        unsetenv(ServerInfo::MODERATOR_TOKEN_ENV);
        BecomePlayer(author);
        auto mine = ServerCalls::GetCourses(ServerCalls::OWNED_BY_CURRENT, PlayerId(), 0, 15);
        Call(mine->Execute());
        // A missing result counts like an empty list, as the author may have been deleted along
        // with the course.
        bool lives = mine->Result() && !mine->Result()->courses.empty();
        EXPECT_EQ(lives, c.courseLives);
        // The old tool has to be gone before the next case, or its labels would mix with those of
        // the new one.
        tool->node().Destroy();
        Frame();
    }
}

TEST_F(ReportManagerTest, PlayHidesTheToolUntilTheRunIsLeft) {
    ReportedCourse("author-play", 44);
    BecomeModerator();
    auto* tool = scene->CreateNode("Moderation")->AddBehaviour<ReportManager>();
    ASSERT_TRUE(PassUntil([&] { return Shows("Name=By author-play"); }));
    tool->Play();
    ASSERT_TRUE(PassUntil([&] { return tool->editor() != nullptr; }));
    // One more pass once the editor exists, so the empty list of labels belongs to the time of
    // play.
    Overlay::Pass(*scene);
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(tool->editor()->state(), CourseEditor::PRE_PLAY);
    tool->HandleExit();
    Frame();
    Overlay::Pass(*scene);
    EXPECT_TRUE(Shows("Name=By author-play"));  // still the current course
}

// The real server stores only courses that decode; a hostile or broken one
// comes from a server that does not check, here the small local one.
class ReportManagerUnreadable : public testing::ListFixture {
  protected:
    // The same helpers as in the fixture above, repeated because this one builds on ListFixture.
    bool Shows(const std::string& text) {
        auto labels = Labels();
        return std::find(labels.begin(), labels.end(), text) != labels.end();
    }
    bool PassUntil(const std::function<bool()>& done) {
        return RunUntil([&] {
            Overlay::Pass(*scene);
            return done();
        });
    }
};

TEST_F(ReportManagerUnreadable, ACourseThatDoesNotDecodeIsNamedAndNotPlayed) {
    // The local server compares with the plain token, so both sides get the same constant.
    server.moderatorToken = kToken;
    setenv(ServerInfo::MODERATOR_TOKEN_ENV, kToken, 1);
    int id = server.AddCourse(other, "Broken", "not base64 of a course!");
    {
        // The server answers requests on another thread, so its tables are changed under its lock.
        std::lock_guard<std::mutex> lock(server.mutex);
        // Marks the course as reported by writing the run's record directly; no client call is
        // involved.
        server.runs[{id, me}].report = true;
    }
    auto* tool = scene->CreateNode("Moderation")->AddBehaviour<ReportManager>();
    ASSERT_TRUE(PassUntil([&] { return Shows("Name=Broken"); }));
    tool->Play();
    ASSERT_TRUE(PassUntil([&] { return Shows(ReportManager::UNREADABLE_TEXT); }));
    // The text alone would not show that play was held back; a null editor does.
    EXPECT_EQ(tool->editor(), nullptr);
    EXPECT_EQ(panicCount, 0);
    // The moderator can still act on it.
    tool->Delete();
    // The deletion is checked in the server's own record, not in what the tool shows.
    ASSERT_TRUE(RunUntil([&] { return server.CourseById(id).deleted; }));
    unsetenv(ServerInfo::MODERATOR_TOKEN_ENV);
}

}  // namespace
}  // namespace dg
