#include "services/analytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

// The data directory and the file switch are process-wide: each test gets a
// fresh directory and leaves both as it found them.
class AnalyticsTest : public ::testing::Test {
  protected:
    AnalyticsTest() {
        Paths::SetDataDir(dir.path().string());
        Analytics::SetFileEnabled(true);
        Analytics::ClearRecent();
    }
    ~AnalyticsTest() override {
        Analytics::SetFileEnabled(false);
        Paths::SetDataDir("");
    }
    testing::TempDir dir;
};

TEST_F(AnalyticsTest, EventsAppendOneJsonLineEachToTheDataDirectory) {
    Analytics::Track("Tutorial_Start");
    Analytics::Track("Level_Cleared_3");

    std::ifstream f(dir.File("analytics.jsonl"));
    std::string line;
    std::vector<std::string> events;
    while (std::getline(f, line)) events.push_back(nlohmann::json::parse(line)["event"]);
    EXPECT_EQ(events, (std::vector<std::string>{"Tutorial_Start", "Level_Cleared_3"}));
    EXPECT_EQ(Analytics::Recent().back(), "Level_Cleared_3");
}

}  // namespace
}  // namespace dg
