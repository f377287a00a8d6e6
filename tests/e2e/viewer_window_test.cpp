// The course viewer in a window under Xvfb: the world's curved edges are
// smoothed and the start and finish pads are flat, full squares.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "course/course_model.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "e2e/picture.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(DRIFTGRID_BINARY_DIR) + "/driftgrid";
const std::string kAssets = std::string(DRIFTGRID_BINARY_DIR) + "/assets";

const Color kSea = Color::Hex(0x3FA7D6);
const Color kRim = Color::Hex(0xB9B2A3);  // the ground's rim, the edge toward the sea
const Color kStart = Color::Hex(0x7ED957);
const Color kFinish = Color::Hex(0xFFFFFF);
const Color kCheck = Color::Hex(0x2B2B33);

class ViewerWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it)";
        dir = fs::temp_directory_path() / ("dg_viewer_e2e_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Views `model` in a window of `size` and returns its screenshot.
    Picture View(const CourseModel& model, const std::string& size) {
        std::vector<uint8_t> bytes = WriteCourseStream(model);
        std::ofstream(Path("course.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::ofstream(Path("input.script"))
            << "10 screenshot " << Path("view.png") << "\n11 quit\n";
        std::string cmd =
            "ASAN_OPTIONS=detect_leaks=0 DRIFTGRID_ASSETS='" + kAssets + "' DRIFTGRID_DATA_DIR='" +
            Path("data") + "' xvfb-run -a -s '-screen 0 1280x1280x24' " + kGame + " --view '" +
            Path("course.bin") + "' --size " + size + " --script '" + Path("input.script") +
            "' > '" + Path("out.txt") + "' 2> '" + Path("err.txt") + "'";
        int status = std::system(cmd.c_str());
        std::stringstream err;
        err << std::ifstream(Path("err.txt")).rdbuf();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err.str();
        Picture p;
        EXPECT_TRUE(p.Load(Path("view.png"))) << err.str();
        return p;
    }

    fs::path dir;
};

int Channel(Color c, int k) {
    float v = k == 0 ? c.r : k == 1 ? c.g : c.b;
    return static_cast<int>(v * 255 + 0.5f);
}

// Where pixel `i` lies between colours `a` (0) and `b` (1); -1 when it is
// not a mix of the two.
float MixOf(const Picture& p, size_t i, Color a, Color b) {
    float num = 0, den = 0;
    for (int k = 0; k < 3; ++k) {
        float d = static_cast<float>(Channel(b, k) - Channel(a, k));
        num += (p.rgb[i * 3 + k] - Channel(a, k)) * d;
        den += d * d;
    }
    float t = den > 0 ? num / den : 0, off = 0;
    for (int k = 0; k < 3; ++k) {
        float want = Channel(a, k) + t * (Channel(b, k) - Channel(a, k));
        off = std::max(off, std::fabs(p.rgb[i * 3 + k] - want));
    }
    return off < 8 && t > -0.05f && t < 1.05f ? std::clamp(t, 0.0f, 1.0f) : -1;
}

// Pixels that are a real mix of `a` and `b`, neither within a quarter of an end.
size_t Blends(const Picture& p, Color a, Color b) {
    size_t n = 0;
    for (size_t i = 0; i < p.rgb.size() / 3; ++i) {
        float t = MixOf(p, i, a, b);
        n += t > 0.25f && t < 0.75f;
    }
    return n;
}

// Within the box of the pixels of colour `face`, the share made of `face`
// and `also` (or a mix of the two, where they meet inside a pixel).
double ShareInBox(const Picture& p, Color face, Color also) {
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (MixOf(p, static_cast<size_t>(y) * p.width + x, face, face) == 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return 0;
    size_t in = 0, all = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            in += MixOf(p, static_cast<size_t>(y) * p.width + x, face, also) >= 0;
            ++all;
        }
    return static_cast<double>(in) / all;
}

TEST_F(ViewerWindow, SmoothEdgesAndSquarePads) {
    CourseModel m = CourseModel::CreateEmpty();  // start at (36, 5), finish at (36, 120)
    // A round island of ground left of the start, in view from the opening frame.
    Grid& g = *m.groundLayer->ids;
    for (int x = 4; x < 30; ++x)
        for (int y = 8; y < 34; ++y)
            if (std::hypot(x + 0.5f - 17, y + 0.5f - 21) < 10) g(x, y) = Entities::NORMAL_GROUND;
    // The finish moved down beside the start, so both are in view.
    g(36, 120) = 0;
    g(56, 5) = Entities::FINISH;

    for (const char* size : {"720x1280", "1280x720"}) {
        SCOPED_TRACE(size);
        Picture p = View(m, size);
        ASSERT_GT(p.width, 0);
        EXPECT_GT(p.Share(kRim, 6), 0.002) << "the island's rim is in view";
        // Multisampled edges: the island's round outline leaves pixels part sea, part rim.
        EXPECT_GT(Blends(p, kSea, kRim), 60u) << "staircase edges";
        // The pads are full, sharp squares: inside each, nothing but its colours.
        EXPECT_GT(ShareInBox(p, kStart, kStart), 0.98) << "the start pad";
        EXPECT_GT(ShareInBox(p, kFinish, kCheck), 0.98) << "the finish pad";
    }
}

}  // namespace
}  // namespace dg
