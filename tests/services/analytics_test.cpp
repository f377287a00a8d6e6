#include "services/analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/paths.h"

namespace dg {
namespace {

TEST(AnalyticsTest, EventsAppendOneJsonLineEachToTheDataDirectory) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("dg_analytics_" + std::to_string(getpid()));
    fs::remove_all(dir);
    Paths::SetDataDir(dir.string());
    Analytics::SetFileEnabled(true);
    Analytics::ClearRecent();
    Analytics::Track("Tutorial_Start");
    Analytics::Track("Level_Cleared_3");
    Analytics::SetFileEnabled(false);

    std::ifstream f(dir / "analytics.jsonl");
    std::string line;
    std::vector<std::string> events;
    while (std::getline(f, line)) events.push_back(nlohmann::json::parse(line)["event"]);
    EXPECT_EQ(events, (std::vector<std::string>{"Tutorial_Start", "Level_Cleared_3"}));
    EXPECT_EQ(Analytics::Recent().back(), "Level_Cleared_3");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace dg
