// The course viewer's camera: where it opens, how far it zooms out and how far
// it scrolls, on phone-shaped screens both ways up.
#include "course/view_framing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "course/course.h"
#include "course/course_stream.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/screen.h"
#include "shell/course_viewer.h"
#include "world_support.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

class ViewFramingTest : public testing::WorldFixture {
  protected:
    void SetUp() override {
        oldWidth = Screen::width();
        oldHeight = Screen::height();
        dir = fs::temp_directory_path() /
              ("dg_view_framing_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        Screen::Set(oldWidth, oldHeight);
        Input::SetMousePresent(false);
        fs::remove_all(dir);
    }

    void Fresh() {
        loop.reset();
        scene = std::make_unique<Scene>();
        loop = std::make_unique<Loop>(*scene);
    }
    // Opens `model` in the viewer on a `w` x `h` screen and runs one frame.
    Camera& Open(const CourseModel& model, int w, int h) {
        Screen::Set(w, h);
        Input::SetMousePresent(true);
        std::string path = (dir / "course.bin").string();
        std::vector<uint8_t> bytes = WriteCourseStream(model);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::string error;
        EXPECT_TRUE(BuildCourseViewerScene(*scene, path, error)) << error;
        Frame();
        Camera* cam = Camera::main();
        EXPECT_NE(cam, nullptr);
        return *cam;
    }
    // What the camera shows now.
    static WorldRect Shown(const Camera& cam) {
        Vec3 p = cam.node().WorldPosition();
        Vec2 half = cam.HalfExtents();
        return {p.x - half.x, p.y - half.y, p.x + half.x, p.y + half.y};
    }
    void Wheel(float notches, int frames) {
        Input::SetMousePosition({Screen::width() * 0.5f, Screen::height() * 0.5f});
        for (int i = 0; i < frames; ++i) {
            Input::AddScroll({0, notches});
            Frame();
        }
    }

    int oldWidth = 0, oldHeight = 0;
    fs::path dir;
};

CourseModel NewCourse(bool fight) {
    CourseModel m = CourseModel::CreateEmpty();  // 80 x 360, start at row 5, finish at 120
    m.isFight = fight;
    return m;
}

struct Case {
    const char* name;
    bool fight;
    int w, h;
    float worldTop;  // the built world's last row
};
const Case kCases[] = {
    {"new course, portrait", false, 720, 1280, 360},
    {"new course, landscape", false, 1280, 720, 360},
    {"fight course, portrait", true, 720, 1280, 988},
    {"fight course, landscape", true, 1280, 720, 988},
};

TEST_F(ViewFramingTest, OpensOnTheStartWithTheWholeWidth) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Camera& cam = Open(NewCourse(c.fight), c.w, c.h);
        WorldRect view = Shown(cam);
        EXPECT_LE(view.minX, 0.0f);
        EXPECT_GE(view.maxX, 80.0f);
        EXPECT_LE(view.width(), 80.0f + 2 * ViewFraming::MARGIN + 0.01f) << "no wider than needed";
        // The start pad (rows 5 to 12) is whole in view, in its lower half.
        EXPECT_LE(view.minY, 5.0f);
        EXPECT_GE(view.maxY, 13.0f);
        EXPECT_LT(13.0f, view.centre().y);
        EXPECT_GE(view.minY, -ViewFraming::MARGIN - 0.01f) << "no sea below the margin";
    }
}

TEST_F(ViewFramingTest, ZoomsOutToTheWholeBuiltWorldAndScrollsToItsTop) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Camera& cam = Open(NewCourse(c.fight), c.w, c.h);
        Wheel(-1, 60);  // far out
        WorldRect all = Shown(cam);
        EXPECT_LE(all.minY, 0.0f);
        EXPECT_GE(all.maxY, c.worldTop);
        EXPECT_NEAR(all.height(), c.worldTop + 2 * ViewFraming::MARGIN, 0.05f)
            << "the whole world, and no further";
        EXPECT_LE(all.minX, 0.0f);
        EXPECT_GE(all.maxX, 80.0f);

        // Back in, then up past the model's height to the built world's top.
        Wheel(1, 60);
        ASSERT_LT(cam.orthographicSize, 60.0f);
        Vec3 p = cam.node().WorldPosition();
        cam.node().SetWorldPosition({p.x, 5000, p.z});
        Frame();
        WorldRect top = Shown(cam);
        EXPECT_NEAR(top.maxY, c.worldTop + ViewFraming::MARGIN, 0.05f);
        // And the sides stay on the course.
        cam.node().SetWorldPosition({-500, p.y, p.z});
        Frame();
        EXPECT_GE(Shown(cam).minX, -ViewFraming::MARGIN - 0.05f);
    }
}

// The pure framing on a world taller than wide.
TEST(ViewFramingRules, FrameAndClampOnEachAxis) {
    const WorldRect world{-4, -4, 84, 992};
    struct Rule {
        const char* name;
        float aspect;
        ViewFrame in, want;
    };
    const Rule rules[] = {
        // Whole width: size is half the world's width over the aspect; the
        // start a quarter up, unless that shows sea below the world.
        {"portrait opening", 0.5625f, {{40, 5}, 0}, {{40, 74.222f}, 78.222f}},
        {"landscape opening", 16 / 9.0f, {{40, 5}, 0}, {{40, 20.75f}, 24.75f}},
        // Past the top: the view's top edge on the world's.
        {"landscape above the top", 16 / 9.0f, {{40, 5000}, 20}, {{40, 972}, 20}},
        // Wider than the world: centred on it.
        {"landscape wide view", 16 / 9.0f, {{-300, 500}, 200}, {{40, 500}, 200}},
        // Larger than the whole world: the whole world.
        {"portrait, too far out", 0.5625f, {{40, 500}, 5000}, {{40, 494}, 498}},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.name);
        ViewFrame got = r.in.size == 0 ? ViewFraming::Opening(world, r.in.centre, r.aspect)
                                       : ViewFraming::KeepInWorld(r.in, world, r.aspect);
        EXPECT_NEAR(got.centre.x, r.want.centre.x, 0.01f);
        EXPECT_NEAR(got.centre.y, r.want.centre.y, 0.01f);
        EXPECT_NEAR(got.size, r.want.size, 0.01f);
    }
}

}  // namespace
}  // namespace dg
