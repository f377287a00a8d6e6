// Uploads that carry the author's run: the server replays it and lists the
// course publicly only when the run wins.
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

// Plays `course` steering at `control` from the first frame; the run's file, as base64.
std::string RecordRun(const CourseModel& course, float control) {
    SessionStart start;
    start.seed = 3;
    PlaySession session(course, start);
    EXPECT_TRUE(session.ready()) << session.error();
    // A session that does not end by itself is stopped after 3999 frames, about 67 seconds of play
    // at 1/60 s each.
    for (int f = 1; f < 4000 && !session.ended(); ++f)
        session.Frame(SteeringPointer(control, true, start.screenWidth), 1.0f / 60);
    EXPECT_TRUE(session.run());
    std::vector<uint8_t> bytes = EncodeRun(*session.run());
    return Base64Encode(bytes);
}

class VerifiedClears : public ::testing::Test {
  protected:
    // RecordRun plays sessions inside the test process, so the content must be in place here too,
    // before the first test.
    static void SetUpTestSuite() { driving::EnsureStandaloneContent(); }
    void SetUp() override {
        server = std::make_unique<ServerProcess>(
            dir, dir.File("courses.db"),
            std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0"});
        ASSERT_GT(server->port, 0) << ReadWholeFile(server->errFile);
        // Asking for an unknown device creates its player. The database is fresh, so this one gets
        // id 1, the owner that Upload and List name.
        ASSERT_EQ(server->Get("/players?deviceId=author-device-1").status, 200);
    }
    HttpReply Upload(const CourseModel& course, const std::string& run) {
        nlohmann::json body = {
            {"id", -1}, {"name", "Road"}, {"data", ObjectToString(course)}, {"ownerId", 1}};
        // An empty run leaves the key out altogether, so the server sees an upload without a run
        // and not one with an invalid run.
        if (!run.empty()) body["run"] = run;
        return server->Post("/courses", body.dump(), {"X-Device-Id: author-device-1"});
    }
    // Gives id and verified flag in the order the server lists them, so comparisons check the
    // order too.
    std::vector<std::pair<int, bool>> List(const std::string& query) {
        auto rows = nlohmann::json::parse(
            server
                ->Get("/courses?playerId=1&query=" + query + "&ownerId=1&offset=0&limit=15",
                      {"X-Device-Id: author-device-1"})
                .body)["courses"];
        std::vector<std::pair<int, bool>> out;
        for (const auto& row : rows)
            out.push_back({row["course"]["id"].get<int>(), row["verified"].get<bool>()});
        return out;
    }
    // Declared before the server, so it is destroyed after it: the process goes before the
    // directory it works in.
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(VerifiedClears, OnlyAWinningRunListsTheCourse) {
    // Three different lengths make three different courses.
    const CourseModel won = StraightRoad(100), lost = StraightRoad(110), bare = StraightRoad(120);
    ASSERT_EQ(Upload(won, RecordRun(won, 0.0f)).status, 200);
    // A losing run is no error: the upload is accepted and the course merely stays unverified.
    ASSERT_EQ(Upload(lost, RecordRun(lost, 1.0f)).status, 200);  // drives off the road
    ASSERT_EQ(Upload(bare, "").status, 200);
    // Ids follow the order of upload: the won course is 1, the lost one 2 and the bare one 3.
    EXPECT_EQ(List("Newest"), (std::vector<std::pair<int, bool>>{{1, true}}));
    // The owner's own list holds all three, newest first, whether verified or not.
    EXPECT_EQ(List("Yours"),
              (std::vector<std::pair<int, bool>>{{3, false}, {2, false}, {1, true}}));
}

TEST_F(VerifiedClears, RunsThatCannotBePlayedAreRefused) {
    const CourseModel course = StraightRoad(100), other = StraightRoad(130);
    std::vector<uint8_t> bytes = *Base64Decode(RecordRun(course, 0.0f));
    // The cut is made on the decoded bytes and encoded again, so the base64 stays valid and it is
    // the run that is incomplete.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    // The first case is a complete run that plays well on its own course. It is refused only
    // because the uploaded course is a different one.
    const std::pair<const char*, std::string> cases[] = {
        {"a run of another course", RecordRun(other, 0.0f)},
        {"half a run", Base64Encode(cut)},
        {"not base64", "%%%"},
        {"not a run", Base64Encode(std::vector<uint8_t>(64, 7))},
    };
    for (const auto& [name, run] : cases) {
        HttpReply reply = Upload(course, run);
        EXPECT_EQ(reply.status, 400) << name;
        auto json = nlohmann::json::parse(reply.body, nullptr, false);
        EXPECT_EQ(json.value("error", ""), "run_invalid") << name << reply.body;
    }
    // Unlike a losing run, an invalid one stores no course at all, not even an unverified one.
    EXPECT_TRUE(List("Yours").empty());
}

}  // namespace
}  // namespace dg::testing
