// A whole authoring session through the real binary, headless and driven by
// an input script: `driftgrid --edit small.json` paints a cell, saves with
// Ctrl+S, plays, steers off the ground and dies, retries and drives straight
// to the finish. The state dump tells what the player would see. Then the
// same editor in a window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/picture.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

// A strip of ground 13 cells wide up the middle of an 80 x 60 course: the
// start at (36, 5), the finish straight ahead at (36, 40), 30 seconds.
nlohmann::json SmallCourse() {
    nlohmann::json cells = nlohmann::json::array();
    for (int x = 30; x <= 42; ++x)
        for (int y = 0; y < 56; ++y) {
            const bool start = x == 36 && y == 5, finish = x == 36 && y == 40;
            cells.push_back({{"id", start    ? 1
                                    : finish ? 2
                                             : 3},
                             {"name", start    ? "start"
                                      : finish ? "finish"
                                               : "ground"},
                             {"x", x},
                             {"y", y}});
        }
    return {{"width", 80},
            {"height", 60},
            {"duration", 30},
            {"isFight", false},
            {"groundLayer", {{"cells", cells}}},
            {"aboveLayer", {{"cells", nlohmann::json::array()}}},
            {"railLayer", {{"cells", nlohmann::json::array()}}},
            {"railClamp", {{"cells", nlohmann::json::array()}}}};
}

bool HasCell(const std::string& courseText, const char* layer, const char* name, int x, int y) {
    nlohmann::json course = nlohmann::json::parse(courseText, nullptr, false);
    if (course.is_discarded()) return false;
    for (const auto& c : course[layer]["cells"])
        if (c.value("name", "") == name && c.value("x", -1) == x && c.value("y", -1) == y)
            return true;
    return false;
}

// Runs `driftgrid --headless --edit course --script S` and returns its dumps
// by frame; the run must end with 0.
std::map<int, nlohmann::json> Session(const TempDir& dir, const std::string& course,
                                      const std::string& script) {
    std::ofstream(dir.File("session.script")) << script;
    GameRun run = RunGameToEnd({"--headless", "--edit", course, "--script",
                                dir.File("session.script"), "--data-dir", dir.File("data")},
                               dir);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
    std::map<int, nlohmann::json> dumps;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("frame")) dumps[j["frame"].get<int>()] = j;
    }
    return dumps;
}

// "X Y" of the centre of the button with this caption (or, without one, of
// the text), as a script clicks it; empty when nothing on screen has it.
std::string Where(const nlohmann::json& dump, const std::string& caption) {
    for (const char* list : {"buttons", "texts"})
        for (const auto& e : dump.value(list, nlohmann::json::array()))
            if (e.value("caption", e.value("text", "")) == caption)
                return std::to_string(e["rect"]["center"][0].get<int>()) + " " +
                       std::to_string(e["rect"]["center"][1].get<int>());
    return "";
}

// Pointer positions are pixels of the 1280 x 720 screen. In edit mode the
// camera shows the start pad above the toolbar at 16 pixels a cell, so cell
// (20, 10) lies at (328, 408); the panel's buttons are looked up where its layout put
// them. Playing with the pointer held far left steers the car off the strip.
const char* const kDie = "50 key press Space\n60 mouse down left 0 300\n240 mouse up left\n";

TEST(AuthoringRun, EditPlayDieRetryAndWin) {
    TempDir dir;
    const std::string course = dir.File("small.json");
    const std::string original = SmallCourse().dump(1);
    std::ofstream(course) << original;

    // Where the palette's ice, the size button and the summary's retry are.
    std::map<int, nlohmann::json> look =
        Session(dir, course, std::string("3 dump\n") + kDie + "250 dump\n");
    ASSERT_EQ(look.size(), 2u);
    const std::string ice = Where(look[3], "ice"), size = Where(look[3], "SizeButton"),
                      retry = Where(look[250], "Tap to retry");
    ASSERT_FALSE(ice.empty() || size.empty() || retry.empty()) << look[3].dump();
    std::ofstream(course) << original;

    // Ice, size x1 (x7 goes x9, x11, x13, x1), one cell, Ctrl+S; die; the
    // summary's main button retries; held in the middle, the car drives
    // straight to the finish.
    std::map<int, nlohmann::json> dumps =
        Session(dir, course,
                "5 click " + ice + "\n8 click " + size + "\n10 click " + size + "\n12 click " +
                    size + "\n14 click " + size +
                    "\n16 dump\n30 click 328 408\n40 key down Control\n41 key press S\n43 key up "
                    "Control\n45 dump\n55 dump\n100 dump\n250 dump\n260 click " +
                    retry + "\n262 dump\n280 mouse down left 640 300\n300 dump\n560 dump\n" + kDie);
    auto editor = [&](int frame) { return dumps[frame]["editor"]; };
    auto state = [&](int frame) { return editor(frame).value("state", "(no editor)"); };

    ASSERT_EQ(dumps.size(), 8u);
    EXPECT_EQ(editor(16)["selected"]["name"], "ice");
    EXPECT_EQ(editor(16)["size"], 0);

    // Ctrl+S wrote the painted cell, in JSON still, and said so.
    EXPECT_EQ(dumps[45]["authoring"]["saves"], 1);
    EXPECT_EQ(dumps[45]["authoring"]["note"], "Saved");
    EXPECT_EQ(state(45), "EDITOR_MODE");

    EXPECT_EQ(state(55), "PRE_PLAY");
    EXPECT_EQ(state(100), "PLAY_MODE");
    EXPECT_EQ(editor(100)["timeLeft"], "00:29");
    EXPECT_EQ(state(250), "FAILURE");
    EXPECT_EQ(editor(250)["succeededOnce"], false);
    EXPECT_EQ(state(262), "PRE_PLAY");
    EXPECT_EQ(state(300), "PLAY_MODE");
    EXPECT_EQ(state(560), "SUCCESS");
    EXPECT_EQ(editor(560)["succeededOnce"], true);

    // Saved once more on the way out, still JSON, with the ice in it.
    const std::string saved = ReadFile(course);
    EXPECT_TRUE(HasCell(saved, "groundLayer", "ice", 20, 10)) << saved.substr(0, 400);
    EXPECT_TRUE(HasCell(saved, "groundLayer", "start", 36, 5));
}

// The same editor in a window under Xvfb at 1280 x 720: the panel is drawn
// with the course behind it, and Ctrl+S writes the file as it is shown.
TEST(AuthoringWindow, EditDrawsThePanelAndSavesInItsForm) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it)";
    TempDir dir;
    const std::string course = dir.File("small.json");
    std::ofstream(course) << SmallCourse().dump(1);
    // A 7 x 7 block of ground around cell (20, 10), then Ctrl+S.
    std::ofstream(dir.File("s.script")) << "5 click 328 408\n10 key down Control\n11 key press S\n"
                                           "13 key up Control\n20 screenshot "
                                        << dir.File("edit.png") << "\n21 quit\n";
    const std::string cmd =
        "ASAN_OPTIONS=detect_leaks=0 DRIFTGRID_ASSETS='" + std::string(DRIFTGRID_BINARY_DIR) +
        "/assets' xvfb-run -a -s "
        "'-screen 0 1280x1280x24' " +
        std::string(DRIFTGRID_BINARY_DIR) + "/driftgrid --edit '" + course +
        "' --size 1280x720 --fixed-dt 1/60 " + "--data-dir '" + dir.File("data") + "' --script '" +
        dir.File("s.script") + "' > /dev/null 2> '" + dir.File("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    const std::string err = ReadFile(dir.File("err.txt"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    Picture p;
    ASSERT_TRUE(p.Load(dir.File("edit.png"))) << err;
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    // The play button and the selected palette entry in the accent colour;
    // the start pad in view.
    EXPECT_GT(p.Share(Color::Hex(0xFFC93C), 16), 0.004);
    EXPECT_GT(p.Share(Color::Hex(0x7ED957), 12), 0.005);
    const std::string saved = ReadFile(course);
    EXPECT_TRUE(HasCell(saved, "groundLayer", "ground", 17, 7)) << saved.substr(0, 400);
    EXPECT_TRUE(HasCell(saved, "groundLayer", "ground", 23, 13));
}

}  // namespace
}  // namespace dg::testing
