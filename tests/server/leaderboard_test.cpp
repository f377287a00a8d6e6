// Leaderboards the server checks: a clear's run is replayed on the course's
// own bytes before its time counts, and forged runs are refused while the
// clear itself is still recorded.
#include <nlohmann/json.hpp>

#include "course/base64.h"
#include "course/run_file.h"
#include "course/stream_text.h"
#include "driving/standalone_content.h"
#include "play/run_player.h"
#include "runs/run_courses.h"
#include "server_process.h"

namespace dg::testing {
namespace {

using nlohmann::json;

// `course` played steering at `control` for `frames` frames, the other way
// as long, then straight on, on a screen `width` pixels wide.
Run RecordRun(const CourseModel& course, float control, int width = 720, int frames = 4000) {
    SessionStart start;
    start.seed = 3;
    start.screenWidth = width;
    PlaySession session(course, start);
    EXPECT_TRUE(session.ready()) << session.error();
    // Stops when the session ends, or after 3999 frames of 1/60 s, about 66 seconds of play. The
    // default `frames` of 4000 holds the control throughout; 100 would steer one way for frames 1
    // to 100, the other way for 101 to 200, then straight.
    for (int f = 1; f < 4000 && !session.ended(); ++f)
        session.Frame(SteeringPointer(f <= frames       ? control
                                      : f <= 2 * frames ? -control
                                                        : 0,
                                      true, width),
                      1.0f / 60);
    // EXPECT and not ASSERT: gtest's fatal assertions return without a value, which a function
    // returning a Run can't do. A session without a run fails the test here and yields an empty
    // Run.
    EXPECT_TRUE(session.run());
    return session.run() ? *session.run() : Run{};
}

std::string Text(const Run& run) {
    return Base64Encode(EncodeRun(run));
}

// Each test gets its own server process and a new database in `dir`. The tests count on the ids
// this gives: player 1 owns course 1, players 2 and 3 race on it.
class Leaderboards : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { driving::EnsureStandaloneContent(); }
    void SetUp() override {
        server = std::make_unique<ServerProcess>(
            dir, dir.File("courses.db"),
            std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0"});
        ASSERT_GT(server->port, 0) << ReadWholeFile(server->errFile);
        // Ids follow the order in which devices are first seen, so device p becomes player p.
        // Clear and Board send the id and the device header together and need the two to match.
        for (int p = 1; p <= 3; ++p)
            ASSERT_EQ(server->Get("/players?deviceId=" + Device(p)).status, 200);
        // The id -1 asks for a new course. The upload carries a run by the owner, yet this puts no
        // time on the board, as Board(1) shows in the first test.
        json upload = {{"id", -1},
                       {"name", "Road"},
                       {"data", ObjectToString(course)},
                       {"ownerId", 1},
                       {"run", Text(RecordRun(course, 0))}};
        ASSERT_EQ(server->Post("/courses", upload.dump(), {Header(1)}).status, 200);
    }
    static std::string Device(int player) { return "racer-device-" + std::to_string(player); }
    static std::string Header(int player) { return "X-Device-Id: " + Device(player); }
    // Leaves the course with a clear carrying `run`: the answer's leaderboard verdict.
    json Clear(int player, const std::string& run, int courseId = 1) {
        json body = {
            {"courseId", courseId}, {"playerId", player}, {"like", false}, {"dislike", false},
            {"report", false},      {"cleared", true},    {"run", run}};
        HttpReply reply = server->Post("/courses/run", body.dump(), {Header(player)});
        // 200 is expected for refused runs as well: the clear itself is accepted, and the refusal
        // is told in the `leaderboard` part of the answer.
        EXPECT_EQ(reply.status, 200) << reply.body;
        // This form of parse gives a discarded value on bad JSON instead of throwing. Clear then
        // returns null, on which the callers' value() throws, so a missing verdict still fails the
        // test.
        json answer = json::parse(reply.body, nullptr, false);
        return answer.is_object() ? answer.value("leaderboard", json()) : json();
    }
    json Board(int player, int courseId = 1) {
        HttpReply reply = server->Get("/course/leaderboard?courseId=" + std::to_string(courseId) +
                                          "&playerId=" + std::to_string(player),
                                      {Header(player)});
        return json::parse(reply.body, nullptr, false);
    }
    bool ClearedBy(int player) {
        HttpReply reply =
            server->Get("/course?courseId=1&playerId=" + std::to_string(player), {Header(player)});
        return json::parse(reply.body)["run"]["cleared"].get<bool>();
    }

    const CourseModel course = StraightRoad(100);
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(Leaderboards, AWinningRunIsRankedAndTheBestIsKept) {
    json first = Clear(2, Text(RecordRun(course, 0)));
    ASSERT_TRUE(first.value("accepted", false)) << first.dump();
    EXPECT_TRUE(first["best"].get<bool>());
    EXPECT_EQ(first["entry"]["rank"], 1);
    const int best = first["timeMs"].get<int>();
    EXPECT_GT(best, 0);

    // Another winning run as fast keeps the first; the time is the player's best.
    json again = Clear(2, Text(RecordRun(course, 0, 1080)));
    ASSERT_TRUE(again.value("accepted", false)) << again.dump();
    EXPECT_FALSE(again["best"].get<bool>());
    EXPECT_EQ(again["entry"]["timeMs"], best);

    // A run recorded on another screen counts for its player too.
    json other = Clear(3, Text(RecordRun(course, 0, 900)));
    ASSERT_TRUE(other.value("accepted", false)) << other.dump();

    json board = Board(3);
    // Three runs were accepted but the board has two entries, one for each player: the second run
    // by player 2 adds no row.
    ASSERT_EQ(board["entries"].size(), 2u) << board.dump();
    EXPECT_EQ(board["entries"][0]["playerId"], 2);
    EXPECT_EQ(board["entries"][0]["timeMs"], best);
    // Time left counts down from 45 seconds: a best of 12000 ms would leave 33000.
    EXPECT_EQ(board["entries"][0]["timeLeftMs"], 45000 - best);
    EXPECT_EQ(board["entries"][1]["rank"], 2);
    EXPECT_EQ(board["own"]["rank"], 2);
    EXPECT_FALSE(Board(1).contains("own"));  // the owner has no time of their own
}

TEST_F(Leaderboards, ForgedRunsAreRefusedButTheClearStands) {
    // Qualified because inside a test body plain `Run` finds the member function of
    // ::testing::Test first.
    dg::Run good = RecordRun(course, 0);
    dg::Run steered = good;
    // Rewrites the pointer from tapFrame to the end and leaves the other fields and the number of
    // frames as recorded.
    for (size_t i = good.tapFrame; i < steered.pointer.size(); ++i)
        steered.pointer[i] = SteeringPointer(1.0f, true, good.screenWidth);  // off the road
    dg::Run future = good;
    future.simulationVersion = kSimulationVersion + 1;
    const std::pair<const char*, std::string> cases[] = {
        {"a run of another course", Text(RecordRun(StraightRoad(120), 0))},
        {"a run of another simulation version", Text(future)},
        {"a run whose frames were edited", Text(steered)},
        {"not a run", Base64Encode(std::vector<uint8_t>(64, 7))},
    };
    for (const auto& [name, run] : cases) {
        json verdict = Clear(2, run);
        // The default is true, so an answer that lacks the field fails here instead of passing as
        // a refusal.
        EXPECT_FALSE(verdict.value("accepted", true)) << name << verdict.dump();
        EXPECT_FALSE(verdict.value("message", "").empty()) << name;
    }
    EXPECT_TRUE(ClearedBy(2));
    EXPECT_TRUE(Board(2)["entries"].empty());
}

TEST_F(Leaderboards, AnotherPlayersRunIsNoClearOfYourOwn) {
    std::string run = Text(RecordRun(course, 0));
    ASSERT_TRUE(Clear(2, run).value("accepted", false));
    HttpReply fetched = server->Get("/course/run?courseId=1&rank=1", {Header(3)});
    ASSERT_EQ(fetched.status, 200) << fetched.body;
    json top = json::parse(fetched.body);
    EXPECT_EQ(top["playerId"], 2);
    // The run comes back as the same text player 2 sent, so what player 3 hands in below is an
    // exact copy.
    EXPECT_EQ(top["run"], run);

    json copied = Clear(3, top["run"].get<std::string>());
    EXPECT_FALSE(copied.value("accepted", true));
    EXPECT_EQ(copied["error"], "run_taken");
    EXPECT_EQ(Board(3)["entries"].size(), 1u);
    // Rank 2 is a valid rank that nobody holds, hence 404. Ranks start at 1, so rank 0 is a bad
    // request, hence 400.
    EXPECT_EQ(server->Get("/course/run?courseId=1&rank=2", {Header(3)}).status, 404);
    EXPECT_EQ(server->Get("/course/run?courseId=1&rank=0", {Header(3)}).status, 400);
}

TEST_F(Leaderboards, OldRequestsAndTogglesKeepTheirAnswers) {
    // A clear without a run, and a toggle, answer as they always did.
    json toggle = {{"courseId", 1},
                   {"playerId", 2},
                   {"like", true},
                   {"cleared", false},
                   {"run", Text(RecordRun(course, 0))}};
    // The attached run is not judged because `cleared` is false: the body is an empty object,
    // without a leaderboard verdict.
    EXPECT_EQ(server->Post("/courses/run", toggle.dump(), {Header(2)}).body, "{}");
    json plain = {{"courseId", 1}, {"playerId", 2}, {"cleared", true}};
    EXPECT_EQ(server->Post("/courses/run", plain.dump(), {Header(2)}).body, "{}");
    EXPECT_TRUE(Board(2)["entries"].empty());
    // Asking as someone else, or without a device, is refused.
    EXPECT_EQ(server->Get("/course/leaderboard?courseId=1&playerId=3", {Header(2)}).status, 403);
    EXPECT_EQ(server->Get("/course/leaderboard?courseId=1&playerId=2").status, 401);
    EXPECT_EQ(server->Get("/course/leaderboard?courseId=x&playerId=2", {Header(2)}).status, 400);
}

TEST_F(Leaderboards, ADeletedCoursesBoardGoesWithIt) {
    // A time must be on the board first, so that the 404s below come from the deletion and not
    // from an empty board.
    ASSERT_TRUE(Clear(2, Text(RecordRun(course, 0))).value("accepted", false));
    ASSERT_EQ(server->Post("/course/delete", R"({"courseId":1})", {Header(1)}).status, 200);
    EXPECT_EQ(server->Get("/course/leaderboard?courseId=1&playerId=2", {Header(2)}).status, 404);
    EXPECT_EQ(server->Get("/course/run?courseId=1&rank=1", {Header(2)}).status, 404);
}

}  // namespace
}  // namespace dg::testing
