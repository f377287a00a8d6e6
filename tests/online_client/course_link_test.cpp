// driftgrid://course/CODE on the game's command line: the real game, headless,
// opens that course of the real server straight from start, and a malformed
// link ends the game with exit code 2 before anything opens.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "course/course_model.h"
#include "course/entities.h"
#include "course/share_code.h"
#include "course/stream_text.h"
#include "server/server_process.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

TEST(CourseLink, OpensTheOnlineCourseAtStart) {
    Entities::Initialize();
    testing::TempDir dir;
    // The database file lives in a new temporary directory, so the server starts with no players
    // and no courses. The fixed ids below depend on that.
    testing::ServerProcess server(
        dir, "sqlite:" + dir.File("courses.db"),
        {"--rate-limits", "off", "--drain-seconds", "0", "--public-lists", "all"});
    ASSERT_GT(server.port, 0) << testing::ReadWholeFile(server.errFile);
    // Asking for the player comes before the upload, which names the same device and gives ownerId
    // 1, the id expected for the first player.
    ASSERT_EQ(server.Get("/players?deviceId=author-device-1").status, 200);
    CourseModel course = CourseModel::CreateEmpty();
    // The upload carries id -1 while the link below asks for course 1: the server gives out the
    // id.
    nlohmann::json upload = {
        {"id", -1}, {"name", "Linked"}, {"data", ObjectToString(course)}, {"ownerId", 1}};
    ASSERT_EQ(server.Post("/courses", upload.dump(), {"X-Device-Id: author-device-1"}).status, 200);

    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/";
    auto run = [&](const std::string& link) {
        // The state is dumped at frame 399 of 400, which leaves the game nearly its whole run to
        // fetch and open the course.
        return testing::RunGameToEnd({"--headless", "--data-dir", dir.File("data"), "--server", url,
                                      "--frames", "400", "--dump-at", "399", link},
                                     dir);
    };
    testing::GameRun opened = run("driftgrid://course/" + ShareCode::Encode(1));
    ASSERT_EQ(opened.status, 0) << opened.err;
    // With exceptions off, unreadable output gives a discarded value, so the next check fails and
    // prints the text.
    auto state = nlohmann::json::parse(opened.out, nullptr, false);
    ASSERT_TRUE(state.is_object()) << opened.out;
    EXPECT_EQ(state["screen"], "OnlineCoursePlayScreen")
        << opened.err << testing::ReadWholeFile(server.logFile);

    testing::GameRun refused = run("driftgrid://course/NOT-A-CODE");
    // WEXITSTATUS means something only after a normal exit, so a crash has to be ruled out first.
    EXPECT_TRUE(WIFEXITED(refused.status));
    EXPECT_EQ(WEXITSTATUS(refused.status), 2);
    EXPECT_NE(refused.err.find("not a course link"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty());
}

}  // namespace
}  // namespace dg
