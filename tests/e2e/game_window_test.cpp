// The game itself in a window under Xvfb: the main menu is drawn, answers
// scripted clicks and opens the online course list, as a player would see it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "e2e/picture.h"
#include "platform/settings_store.h"
#include "services/player_settings.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(DRIFTGRID_BINARY_DIR) + "/driftgrid";
const std::string kAssets = std::string(DRIFTGRID_BINARY_DIR) + "/assets";

class GameWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it)";
        dir = fs::temp_directory_path() / ("dg_game_e2e_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Runs the game with `script`; returns its standard output.
    std::string Run(const std::string& script, const std::string& args, bool windowed) {
        std::ofstream(Path("input.script")) << script;
        std::string env = "ASAN_OPTIONS=detect_leaks=0 DRIFTGRID_ASSETS='" + kAssets +
                          "' DRIFTGRID_DATA_DIR='" + Path(windowed ? "data_w" : "data_h") + "' ";
        std::string program = kGame + " --script '" + Path("input.script") + "' " + args;
        std::string cmd = env + (windowed ? "xvfb-run -a -s '-screen 0 1280x720x24' " : "") +
                          program + " > '" + Path("out.txt") + "' 2> '" + Path("err.txt") + "'";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        std::stringstream out;
        out << std::ifstream(Path("out.txt")).rdbuf();
        return out.str();
    }

    fs::path dir;
};

// The centre of the button with this caption in a state dump line.
std::string CenterOf(const nlohmann::json& state, const std::string& caption) {
    for (const auto& b : state["buttons"])
        if (b["caption"] == caption)
            return std::to_string(b["rect"]["center"][0].get<int>()) + " " +
                   std::to_string(b["rect"]["center"][1].get<int>());
    ADD_FAILURE() << "no button " << caption << " in " << state.dump();
    return "0 0";
}

TEST_F(GameWindow, MainMenuOnlinePageAndCourseList) {
    // Where the buttons are, from the headless game (same layout, same size).
    std::string out = Run("60 dump\n", "--headless --offline --frames 61 --size 1280x720", false);
    nlohmann::json menu = nlohmann::json::parse(out);
    EXPECT_EQ(menu["screen"], "MainMenuScreen");
    std::string online = CenterOf(menu, "Online");
    out = Run("60 click " + online + "\n130 dump\n",
              "--headless --offline --frames 131 --size 1280x720", false);
    nlohmann::json page = nlohmann::json::parse(out);
    std::string play = CenterOf(page, "Play");

    // The window is slower than 60 frames a second under Xvfb, but the
    // frames and the clicks stay in step.
    std::string script = "60 screenshot " + Path("menu.png") + "\n" + "70 click " + online + "\n" +
                         "150 screenshot " + Path("online.png") + "\n" + "160 click " + play +
                         "\n" + "260 screenshot " + Path("list.png") + "\n";
    // --offline: the list shows its offline state however the machine's network is.
    Run(script, "--offline --frames 265", true);

    Picture a, b, c;
    ASSERT_TRUE(a.Load(Path("menu.png")));
    ASSERT_TRUE(b.Load(Path("online.png")));
    ASSERT_TRUE(c.Load(Path("list.png")));
    EXPECT_EQ(a.width, 1280);
    EXPECT_GT(a.DistinctColours(), 200u) << "a flat or blank frame";
    EXPECT_GT(a.Share(Color::Hex(0x3FA7D6), 40), 0.2) << "the sea";
    EXPECT_GT(a.Share(Color::Hex(0xFFC93C), 20), 0.005) << "the yellow story button";
    EXPECT_GT(a.Share(Color::Hex(0xFFFFFF), 8), 0.01) << "title and clouds";
    // The online page slid in: its green create button is on the screen.
    EXPECT_GT(b.Share(Color::Hex(0x7ED957), 12), 0.005) << "the create button";
    EXPECT_LT(a.Share(Color::Hex(0x7ED957), 12), b.Share(Color::Hex(0x7ED957), 12) / 2);
    // Play opened the online list; with no server running it shows its
    // offline card (white, with the yellow Retry button) over the sea, and
    // the main menu's green Create button is gone.
    EXPECT_GT(c.Share(Color::Hex(0xFFFFFF), 6), a.Share(Color::Hex(0xFFFFFF), 6) + 0.04)
        << "the offline card";
    EXPECT_GT(c.Share(Color::Hex(0x3FA7D6), 40), 0.2) << "the sea behind the list";
    EXPECT_LT(c.Share(Color::Hex(0x7ED957), 12), b.Share(Color::Hex(0x7ED957), 12) / 2)
        << "the online page made way for the list";
}

// F11 is the settings screen's fullscreen switch: the press is kept for the
// next start.
TEST_F(GameWindow, F11IsKeptAsTheFullscreenSetting) {
    Run("20 key press F11\n40 quit\n", "--fixed-dt 1/60", true);
    SettingsStore store(Path("data_w") + "/settings.db");
    EXPECT_TRUE(PlayerSettings::Fullscreen(&store));
}

}  // namespace
}  // namespace dg
