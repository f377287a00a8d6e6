// An upload from the game carries the author's winning run, so that a server
// which lists only verified courses (its default) shows the course to others.
#include <gtest/gtest.h>

#include "course/base64.h"
#include "course/run_file.h"
#include "online/leaderboard_calls.h"
#include "online/server_calls.h"
#include "online_client/list_fixture.h"
#include "play/run_player.h"
#include "runs/run_courses.h"
#include "server/server_process.h"
#include "services/context.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

// Gives each test its own server process on a fresh SQLite database, with the client's base URL
// pointed at it.
class VerifiedUploadTest : public testing::ClientGameFixture {
  protected:
    VerifiedUploadTest() {
        // No --public-lists: the server's own default.
        process = std::make_unique<testing::ServerProcess>(
            dir, "sqlite:" + dir.File("courses.db"),
            std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0"});
        // The port is read from the started process, so this has to come after its construction.
        ServerInfo::info->baseUrl = "http://127.0.0.1:" + std::to_string(process->port) + "/";
    }
    // Starts the routine and waits until its handle stops running. The value returned speaks only
    // of the routine having ended; whether the server agreed is read from ok or from Result().
    bool Call(Routine routine) {
        RoutineHandle handle = Context::StartRoutine(std::move(routine));
        return RunUntil([&] { return !handle.IsRunning(); });
    }
    // Drives `course` steering at `control`; the recorded run as base64.
    static std::string RecordRun(const CourseModel& course, float control) {
        SessionStart start;
        PlaySession session(course, start);
        EXPECT_TRUE(session.ready()) << session.error();
        // At most 3999 frames of 1/60 s, about 67 seconds of play, so that a course which never
        // ends cannot hang the test. A session that has no run by then fails the check below.
        for (int f = 1; f < 4000 && !session.ended(); ++f)
            session.Frame(SteeringPointer(control, true, start.screenWidth), 1.0f / 60);
        EXPECT_TRUE(session.run());
        // The expectation above does not leave the function, so a null run still has to be kept
        // from being dereferenced here.
        return session.run() ? Base64Encode(EncodeRun(*session.run())) : std::string();
    }
    // Fetches the player first, because GetCourses needs the id, then returns the names in the
    // order the server sent them. If either call brings no result the list is empty, just as for
    // an empty page.
    std::vector<std::string> Names(const std::string& query) {
        auto player = PlayerStore::Get();
        Call(player->Execute());
        if (!player->Result()) return {};
        auto page = ServerCalls::GetCourses(query, player->Result()->id, 0, 15);
        Call(page->Execute());
        std::vector<std::string> names;
        if (page->Result())
            for (const auto& row : page->Result()->courses) names.push_back(row.course.name);
        return names;
    }

    // Declared before process and therefore destroyed after it: the directory holding the database
    // outlives the object that runs the server.
    testing::TempDir dir;
    std::unique_ptr<testing::ServerProcess> process;
};

TEST_F(VerifiedUploadTest, OnlyTheUploadWithAWinningRunIsListedForEveryone) {
    const CourseModel road = testing::StraightRoad(100), other = testing::StraightRoad(120);
    struct Case {
        const char* name;
        // Only a reference, so road and other must outlive the cases.
        const CourseModel& course;
        std::string run;
    };
    const Case cases[] = {
        {"With its win", road, RecordRun(road, 0.0f)},
        {"Without a run", other, ""},
    };
    for (const Case& c : cases) {
        bool ok = false;
        ASSERT_TRUE(Call(ServerCalls::SubmitCourse(-1, c.name, c.course, &ok, c.run)));
        // The upload without a run is accepted too; it differs only in where it is listed.
        EXPECT_TRUE(ok) << c.name;
    }
    EXPECT_EQ(Names("Newest"), (std::vector<std::string>{"With its win"}));
    // Both queries are made as the uploading player. Yours shows both courses, the later upload
    // first, while Newest leaves the unproven one out even for its own author.
    EXPECT_EQ(Names("Yours"), (std::vector<std::string>{"Without a run", "With its win"}));
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// Leaving a cleared course sends its run; the server ranks it and hands it
// back for racing.
TEST_F(VerifiedUploadTest, AClearsRunIsRankedAndCanBeFetchedToRace) {
    const CourseModel road = testing::StraightRoad(100);
    bool ok = false;
    ASSERT_TRUE(Call(ServerCalls::SubmitCourse(-1, "Road", road, &ok, RecordRun(road, 0.0f))));
    ASSERT_TRUE(ok);
    // The course is uploaded before this switch and the player fetched after it, so that the id
    // used below is the racer's and not the author's.
    BecomePlayer("racer-device-1");
    auto player = PlayerStore::Get();
    ASSERT_TRUE(Call(player->Execute()));
    ASSERT_TRUE(player->Result());
    auto page = ServerCalls::GetCourses("Newest", player->Result()->id, 0, 15);
    ASSERT_TRUE(Call(page->Execute()));
    // An unverified course would be missing from this page. The id is taken from here because
    // SubmitCourse reports only ok.
    ASSERT_EQ(page->Result()->courses.size(), 1u);
    const int courseId = page->Result()->courses[0].course.id;

    const std::string run = RecordRun(road, 0.0f);
    std::optional<RunVerdictModel> verdict;
    ASSERT_TRUE(
        Call(LeaderboardCalls::SubmitClear(courseId, true, false, false, run, &ok, &verdict)));
    ASSERT_TRUE(ok);
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->accepted) << verdict->message;
    ASSERT_TRUE(verdict->entry);
    EXPECT_EQ(verdict->entry->rank, 1);

    auto board = LeaderboardCalls::GetLeaderboard(player->Result()->id, courseId);
    ASSERT_TRUE(Call(board->Execute()));
    ASSERT_TRUE(board->Result());
    ASSERT_EQ(board->Result()->entries.size(), 1u);
    // Compared with the time in the server's verdict, so the test does not depend on how long the
    // course takes.
    EXPECT_EQ(board->Result()->entries[0].timeMs, verdict->timeMs);
    ASSERT_TRUE(board->Result()->own);
    EXPECT_EQ(board->Result()->own->playerId, player->Result()->id);

    auto top = LeaderboardCalls::GetRun(courseId, 1);
    ASSERT_TRUE(Call(top->Execute()));
    ASSERT_TRUE(top->Result());
    // The base64 text must come back character for character.
    EXPECT_EQ(top->Result()->run, run);
    EXPECT_EQ(top->Result()->entry.playerId, player->Result()->id);

    // The clear and the like went in with the run.
    auto course = ServerCalls::GetCourse(player->Result()->id, courseId);
    ASSERT_TRUE(Call(course->Execute()));
    EXPECT_TRUE(course->Result()->run.cleared);
    EXPECT_TRUE(course->Result()->run.like);
    EXPECT_EQ(panicCount, 0);
}

}  // namespace
}  // namespace dg
