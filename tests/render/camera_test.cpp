/*
 * Checks how cameras map between screen pixels and world positions, and which camera counts as the
 * main one. The mapping tests go both ways, so an error in one direction is not hidden by the same
 * error in the other. Pixel (0, 0) is the bottom-left corner, and the screen size is global state
 * that the fixture sets and puts back.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/screen.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

class CameraTest : public testing::SceneFixture {
  protected:
    CameraTest() { Screen::Set(1280, 720); }
    // One test shrinks the screen, so the size is restored for whatever runs next in this process.
    ~CameraTest() override { Screen::Set(1280, 720); }
    Camera* MakeCamera(Vec3 position, float rotation, float size) {
        Node* n = scene->CreateNode("Camera");
        n->localPosition = position;
        n->localRotation = rotation;
        auto* c = n->AddBehaviour<Camera>();
        c->orthographicSize = size;
        return c;
    }
};

void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST_F(CameraTest, OrthographicScreenPointsMapToTheView) {
    struct Case {
        Vec3 position;
        float rotation, size;
        Vec2 screen, world;
    };
    const float aspect = 1280.0f / 720.0f;
    // The size is half the view height. At size 5 the half width is 5 * 16 / 9, about 8.89, and
    // the right edge lies there; turned by 90 degrees, that point moves from the x axis to the y
    // axis.
    const Case cases[] = {
        {{0, 0, -10}, 0, 5, {640, 360}, {0, 0}},             // centre
        {{3, 4, -10}, 0, 5, {640, 360}, {3, 4}},             // follows the node
        {{0, 0, -10}, 0, 5, {1280, 720}, {5 * aspect, 5}},   // top-right corner
        {{0, 0, -10}, 0, 2, {0, 0}, {-2 * aspect, -2}},      // bottom-left corner
        {{0, 0, -10}, 90, 5, {1280, 360}, {0, 5 * aspect}},  // turned a quarter
        {{10, 0, -14}, 180, 1, {640, 720}, {10, -1}},        // upside down
    };
    for (const Case& c : cases) {
        Camera* cam = MakeCamera(c.position, c.rotation, c.size);
        ExpectNear(cam->ScreenToWorld(c.screen).xy(), c.world);
        // The tolerance is in pixels here; at size 5 one world unit covers 72 of them.
        ExpectNear(cam->WorldToScreen({c.world, 0}), c.screen, 0.05f);
        // The camera goes before the next case makes its own, and the frame lets the destruction
        // finish.
        cam->node().Destroy();
        Frame();
    }
}

TEST_F(CameraTest, PerspectiveViewWidensWithDistance) {
    Camera* cam = MakeCamera({0, 0, -10}, 0, 5);
    cam->orthographic = false;
    cam->fieldOfView = 90;  // half height = distance
    // The camera stands at z = -10, so the plane z = 0 is 10 away and z = 10 is 20 away, and the
    // half height doubles with it.
    ExpectNear(cam->ScreenToWorld({640, 720}, 0).xy(), {0, 10});
    ExpectNear(cam->ScreenToWorld({640, 720}, 10).xy(), {0, 20});
    ExpectNear(cam->WorldToScreen({0, 10, 0}), {640, 720}, 0.05f);
    ExpectNear(cam->HalfExtents(0), {10 * 1280.0f / 720.0f, 10});
}

TEST_F(CameraTest, TinyOrMinimisedWindowsGiveFiniteNumbers) {
    Camera* cam = MakeCamera({0, 0, -10}, 0, 5);
    // A width or height of 0 would divide by zero in the aspect ratio or the mapping if it were
    // used as it is.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{0, 0}, std::pair{1, 720}}) {
        Screen::Set(w, h);
        cam->viewportW = 0;  // a collapsed viewport still has a pixel
        Vec3 p = cam->ScreenToWorld({0.5f, 0.5f});
        Vec2 s = cam->WorldToScreen({1, 1, 0});
        for (float v : {p.x, p.y, s.x, s.y, cam->aspect()}) EXPECT_TRUE(std::isfinite(v));
        const Mat4 vp = cam->ViewProjection();
        for (float v : vp.m) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(CameraTest, MainPrefersTheTaggedLiveCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera({}, 0, 5);
    Camera* tagged = MakeCamera({}, 0, 5);
    EXPECT_EQ(Camera::main(), first);
    tagged->node().tag = "MainCamera";
    EXPECT_EQ(Camera::main(), tagged);
    tagged->node().SetActive(false);
    // An inactive camera is passed over even with the tag, and a destroyed one drops out at once,
    // before the next frame.
    EXPECT_EQ(Camera::main(), first);
    first->node().Destroy();
    EXPECT_EQ(Camera::main(), nullptr);
    Frame();
    tagged->node().SetActive(true);
    EXPECT_EQ(Camera::main(), tagged);
}

}  // namespace
}  // namespace dg
