// With a fixed simulated frame time, a scripted windowed run draws the same
// pictures every time, so screenshots can serve as reference images.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/picture.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

const std::string kBuild = DRIFTGRID_BINARY_DIR;

class FixedFrameTime : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it)";
        dir = fs::temp_directory_path() / ("dg_fixed_dt_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Runs `program` in a window with the script; its screenshots are named
    // after `run`. `env` comes before the command (the asset folder, or none).
    void Run(const std::string& program, const std::string& run, const std::string& args,
             const std::string& env = "env -u DRIFTGRID_ASSETS") {
        std::string script = "20 screenshot " + Path(run + "_a.png") + "\n" + "45 click 640 470\n" +
                             "70 screenshot " + Path(run + "_b.png") + "\n" + "71 quit\n";
        std::ofstream(Path(run + ".script")) << script;
        std::string cmd = env + " ASAN_OPTIONS=detect_leaks=0 DRIFTGRID_DATA_DIR='" +
                          Path(run + "_data") + "' xvfb-run -a -s '-screen 0 1280x720x24' " +
                          program + " --script '" + Path(run + ".script") + "' " + args + " > '" +
                          Path(run + ".out") + "' 2>&1";
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n"
                                                                   << Read(run + ".out");
    }
    void ExpectSamePictures(const std::string& a, const std::string& b) {
        for (const char* shot : {"_a.png", "_b.png"}) {
            std::string first = Read(a + shot), second = Read(b + shot);
            ASSERT_FALSE(first.empty()) << a + shot;
            EXPECT_TRUE(first == second) << a << shot << " and " << b << shot << " differ";
        }
    }

    fs::path dir;
};

TEST_F(FixedFrameTime, TheGameDrawsTheSamePicturesTwice) {
    const std::string game = kBuild + "/driftgrid";
    Run(game, "one", "--fixed-dt 1/60 --seed 7");
    Run(game, "two", "--fixed-dt 1/60 --seed 7");
    ExpectSamePictures("one", "two");
    Picture menu;
    ASSERT_TRUE(menu.Load(Path("one_a.png")));
    EXPECT_GT(menu.DistinctColours(), 200u) << "a flat or blank frame";
}

// The demo finds the build's assets two folders up from its own, without
// DRIFTGRID_ASSETS: its pictures equal those drawn with the folder named,
// and no sprite is missing.
TEST_F(FixedFrameTime, TheDemoDrawsTheSamePicturesAndFindsItsAssets) {
    const std::string demo = kBuild + "/tools/driving_demo/driving_demo";
    Run(demo, "found", "--fixed-dt 0.02 --size 640x480");
    Run(demo, "again", "--fixed-dt 0.02 --size 640x480");
    Run(demo, "named", "--fixed-dt 0.02 --size 640x480",
        "env DRIFTGRID_ASSETS='" + kBuild + "/assets'");
    ExpectSamePictures("found", "again");
    ExpectSamePictures("found", "named");
    EXPECT_EQ(Read("found.out").find("missing"), std::string::npos) << Read("found.out");
}

}  // namespace
}  // namespace dg
