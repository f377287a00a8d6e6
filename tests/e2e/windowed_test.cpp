// The real windowed program under a virtual X display (Xvfb), driven by an
// input script; its screenshots must be real pictures of the scene.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/picture.h"
#include "platform/color.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(DRIFTGRID_BINARY_DIR) + "/tools/gfx_demo/gfx_demo";
const std::string kAssets = std::string(DRIFTGRID_BINARY_DIR) + "/assets";

struct RunResult {
    // Stays outside 0 to 255, so a run that did not exit normally can't pass for a success.
    int exitCode = -1;
    std::string err;
};

class WindowedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping here leaves dir empty, and TearDown still runs, which is why it checks for that
        // before removing anything.
        if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
        ASSERT_TRUE(fs::exists(kDemo)) << "build gfx_demo first: " << kDemo;
        // The process id keeps test programs running side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("dg_e2e_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A failed test keeps its folder, so the script, output and screenshots can still be
        // looked at.
        if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;

    // Runs the demo with an input script, under Xvfb or with no display at all.
    RunResult Demo(const std::string& script, const std::string& args, bool display = true) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the program starts.
        std::ofstream(Path("input.script")) << script;
        // The GL driver and X libraries keep allocations until exit; their
        // leaks are not the game's, so leak checking is off for the windowed run.
        std::string env = "ASAN_OPTIONS=detect_leaks=0 DRIFTGRID_ASSETS='" + kAssets +
                          "' DRIFTGRID_DATA_DIR='" + Path("data") + "' ";
        std::string program = kDemo + " --script '" + Path("input.script") + "' " + args;
        // The assignments in env work in both places: as a prefix the shell applies to xvfb-run,
        // and as operands of the env command that first unsets the display variables.
        std::string cmd =
            display ? env + "xvfb-run -a -s '-screen 0 1280x720x24' " + program
                    : "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + program;
        cmd += " > '" + Path("out.txt") + "' 2> '" + Path("err.txt") + "'";
        int status = std::system(cmd.c_str());
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::stringstream err;
        // An empty err.txt sets the stream's fail bit, but str() still gives an empty string.
        err << std::ifstream(Path("err.txt")).rdbuf();
        r.err = err.str();
        return r;
    }
};

TEST_F(WindowedTest, ScreenshotsShowTheSceneThenTheFullCover) {
    std::string script = "20 screenshot " + Path("scene.png") + "\n" +  //
                         "30 key press F12\n" +                         //
                         "240 screenshot " + Path("covered.png") + "\n" + "241 quit\n";
    RunResult r = Demo(script, "");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    Picture scene;
    ASSERT_TRUE(scene.Load(Path("scene.png")));
    EXPECT_EQ(scene.width, 1280);
    EXPECT_EQ(scene.height, 720);
    EXPECT_GT(scene.DistinctColours(), 200u) << "a flat or blank frame";
    struct Expect {
        const char* what;
        Color colour;
        double atLeast;
    };
    // The shares are lower bounds on the whole frame: of 1280 x 720 = 921600 pixels, 0.003 asks
    // for about 2765 and 0.0005 for about 461.
    const Expect expected[] = {
        {"sea", Color::Hex(0x3FA7D6), 0.30},         {"sand", Color::Hex(0xF4E3B2), 0.05},
        {"yellow key", Color::Hex(0xFFC93C), 0.003}, {"blue key", Color::Hex(0x3A86FF), 0.003},
        {"green key", Color::Hex(0x2FB344), 0.003},  {"laser", Color::Hex(0xE63946), 0.003},
        {"particles", Color::Hex(0xFF5DA2), 0.0005},
    };
    for (const Expect& e : expected) EXPECT_GE(scene.Share(e.colour), e.atLeast) << e.what;

    Picture covered;
    ASSERT_TRUE(covered.Load(Path("covered.png")));
    EXPECT_GE(covered.Share(Color::Hex(0x2B2B33), 6), 0.9) << "the cover shape at full size";
    // The sea had to fill 0.30 of the first picture; here at most 921 pixels may still be near its
    // colour.
    EXPECT_LT(covered.Share(Color::Hex(0x3FA7D6)), 0.001);

    // F12 saved one into the data folder too.
    int saved = 0;
    // Iterating a folder that does not exist throws, so the check turns that case into a count of
    // 0. The scripted screenshots lie outside this folder and are not counted.
    if (fs::exists(Path("data/screenshots")))
        for (auto& f : fs::directory_iterator(Path("data/screenshots")))
            saved += f.path().extension() == ".png";
    EXPECT_EQ(saved, 1);
}

TEST_F(WindowedTest, OnePixelWindowStillRuns) {
    RunResult r = Demo("3 screenshot " + Path("tiny.png") + "\n4 quit\n", "--size 1x1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture tiny;
    EXPECT_TRUE(tiny.Load(Path("tiny.png")));
    // Only a lower bound, so a picture larger than the 1x1 asked for passes too.
    EXPECT_GE(tiny.width, 1);
}

TEST_F(WindowedTest, NoDisplayIsReportedAndFails) {
    RunResult r = Demo("1 quit\n", "", /*display=*/false);
    // An abnormal end gives -1 and would pass this check as well; the message looked for next is
    // what shows that the program reported the cause itself.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace dg
