/*
 * Drives the course camera with simulated mouse, wheel and finger input and checks what it then
 * shows. A test puts input into the static Input and Screen state, calls Frame() or Run() so the
 * controller acts on it, then reads the camera's position and size, or uses WorldAt to ask which
 * world point lies under a pixel. Input and Screen keep their values between frames, so
 * table-driven cases set the size and position again before each row. The tests cover bounds,
 * zoom, panning, UI blocking, car tracking, glides and degenerate input, with a second fixture for
 * touch.
 */
#include "editor/camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "editor/camera_fixture.h"
#include "platform/game_clock.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_resources.h"
#include "presentation/course_background.h"

namespace dg {
namespace {

using testing::CameraFixture;

class CameraControllerTest : public CameraFixture {};

class TouchCameraTest : public CameraFixture {
  protected:
    // Runs after CameraFixture's constructor and before SetUp, so code in the base constructor
    // does not see this value yet.
    TouchCameraTest() { touchOnly = true; }
};

// A screen-centred 200 x 200 button on a canvas with an event system.
void AddButton(Scene& scene) {
    UI::ResetResources();
    Canvas* canvas = UI::CreateCanvas(scene);
    // Without an event system IsPointerOverUIObject answers false, and the drag tests below would
    // pan even from the button.
    scene.CreateNode("EventSystem")->AddBehaviour<EventSystem>();
    // A plain image is enough to catch the pointer; the tests need no click handling.
    UI::CreateImage(canvas->node(), "Button", "", Color{1, 1, 1, 1}, {0, 0}, {200, 200});
}

// The size limit has to come before the centre clamp, because the room left for the centre depends
// on the final size. At size 10 on 1920 x 1080 the view is 160/9 = 17.78 units to each side, so x
// stays within 17.78 to 62.22 and y within -15 to 390.
TEST_F(CameraControllerTest, KeepInBoundsLimitsTheSizeAndClampsTheCentre) {
    struct Case {
        int width, height;
        float minX, maxX, minY, maxY;
        float size;
        Vec2 at;
        float expectSize;
        Vec2 expectAt;
    } cases[] = {
        // The course's bounds on a landscape screen: 80 x 1080 / 3840 - 0.001.
        {1920, 1080, 0, 80, -25, 400, 100, {40, 100}, 22.499f, {40, 100}},
        {1920, 1080, 0, 80, -25, 400, 10, {-50, -100}, 10, {160.0f / 9, -15}},
        {1920, 1080, 0, 80, -25, 400, 10, {200, 900}, 10, {80 - 160.0f / 9, 390}},
        // Upright, the width still limits: 80 x 1920 / 2160 - 0.001.
        {1080, 1920, 0, 80, -25, 400, 100, {0, 0}, 80.0f * 1920 / 2160 - 0.001f, {40, 46.1101f}},
        // A flat strip: the height limits.
        {1920, 1080, -100, 100, 0, 10, 50, {0, 100}, 4.999f, {0, 5}},
        // Bounds narrower than the view: the view shrinks to fit them.
        {1920, 1080, 0, 10, 0, 400, 20, {-30, 200}, 10.0f * 1080 / 3840 - 0.001f, {5, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.at.x << ","
                                          << c.at.y << " size " << c.size);
        // The aspect ratio decides which side limits the size. A width of 80 allows 22.5 in
        // landscape but 71.11 upright, while a strip 10 high allows 5 in landscape; each is then
        // cut by 0.001.
        Screen::Set(c.width, c.height);
        controller->SetBounds(c.minX, c.maxX, c.minY, c.maxY);
        camera->orthographicSize = c.size;
        MoveCamera(c.at);
        Frame();
        EXPECT_NEAR(camera->orthographicSize, c.expectSize, 1e-4);
        // The centre may sit anywhere in the 0.001-wide margin the size leaves.
        EXPECT_NEAR(position().x, c.expectAt.x, 3e-3);
        // The tolerance is wider than for the size because 0.001 of size is 0.0018 units of half
        // width on a 16:9 screen, and the centre may rest anywhere in that slack.
        EXPECT_NEAR(position().y, c.expectAt.y, 3e-3);
        // Nothing outside the bounds shows.
        float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        // Screen y grows upward here: pixel (0, 0) is the lower left corner of the view and (w, h)
        // the upper right.
        EXPECT_GE(WorldAt({0, 0}).x, c.minX - 1e-3f);
        EXPECT_LE(WorldAt({w, h}).x, c.maxX + 1e-3f);
        EXPECT_GE(WorldAt({0, 0}).y, c.minY - 1e-3f);
        EXPECT_LE(WorldAt({w, h}).y, c.maxY + 1e-3f);
    }
}

// Zooming out against the limit must hold in every frame, not just settle there. The size starts
// at 20 and one step would make it 24, so the first scroll already meets the limit and the rest
// push against it.
TEST_F(CameraControllerTest, TheCourseBoundsNeverLetTheSizePast22499) {
    controller->SetBounds(0, 80, -25, 400);
    for (int i = 0; i < 30; ++i) {
        Input::SetMousePosition({960, 540});
        Input::AddScroll({0, -1});
        Frame();
        EXPECT_LE(camera->orthographicSize, 22.499f + 1e-5f);
        EXPECT_GE(WorldAt({0, 540}).x, -1e-3f);
        EXPECT_LE(WorldAt({1920, 540}).x, 80 + 1e-3f);
    }
    EXPECT_NEAR(camera->orthographicSize, 22.499f, 1e-5);
}

// Each wheel step multiplies or divides the size by 1.2 and moves the camera so the point under
// the pointer stays put. Forty steps in would give 20 / 1.2^40, about 0.014, so the last row ends
// at the minimum; steps that can no longer shrink the view must not shift it either.
TEST_F(CameraControllerTest, ScrollZoomKeepsTheWorldPointUnderThePointer) {
    struct Case {
        Vec2 pointer;
        int frames;  // > 0 scrolls up (zoom in), < 0 down
        float expectSize;
    } cases[] = {
        {{960, 540}, 1, 20 / 1.2f},
        {{100, 900}, 3, 20 / (1.2f * 1.2f * 1.2f)},
        {{1800, 50}, -1, 20 * 1.2f},
        {{1500, 300}, -2, 20 * 1.2f * 1.2f},
        {{700, 700}, 40, CameraController::MIN_ORTHOGRAPHIC_SIZE},  // never below 0.1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pointer.x << "," << c.pointer.y << " x" << c.frames);
        camera->orthographicSize = 20;
        MoveCamera({40, 0});
        Input::SetMousePosition(c.pointer);
        // Lets the new size, position and pointer settle without a scroll, so the reference point
        // is taken from the view the zoom starts from.
        Frame();
        Vec2 under = WorldAt(c.pointer);
        // Scroll is added again for each frame, since one call gives one step.
        for (int i = 0; i < std::abs(c.frames); ++i) {
            // One step a frame, however far the wheel turned.
            Input::AddScroll({0, c.frames > 0 ? 3.0f : -3.0f});
            Frame();
        }
        EXPECT_NEAR(camera->orthographicSize, c.expectSize, 1e-4);
        EXPECT_NEAR(WorldAt(c.pointer).x, under.x, 1e-3);
        EXPECT_NEAR(WorldAt(c.pointer).y, under.y, 1e-3);
    }
}

// The grabbed world point must stay under the pointer, so the camera moves the opposite way. At
// size 20 on a screen 1080 high a pixel is 40 / 1080 units, and the drag of (300, 150) pixels
// moves the camera by about (-11.1, -5.6).
TEST_F(CameraControllerTest, AMouseDragMovesTheCourseWithThePointer) {
    Vec2 from{200, 200}, to{500, 350};
    Input::SetMousePosition(from);
    Frame();
    Vec2 grabbed = WorldAt(from);
    Input::SetMouseButton(kMouseLeft, true);
    // The press gets a frame of its own before the pointer moves, so the drag has a starting point
    // to measure from.
    Frame();
    EXPECT_TRUE(controller->isTouching());
    for (int i = 1; i <= 5; ++i) {
        Input::SetMousePosition(from + (to - from) * (i / 5.0f));
        Frame();
    }
    EXPECT_NEAR(WorldAt(to).x, grabbed.x, 1e-3);
    EXPECT_NEAR(WorldAt(to).y, grabbed.y, 1e-3);
    EXPECT_EQ(controller->touchPosition(), to);
    Input::SetMouseButton(kMouseLeft, false);
    Frame();
    EXPECT_FALSE(controller->isTouching());
    Vec2 released = position();
    // With the button up, pointer movement alone must leave the camera where the drag ended.
    Input::SetMousePosition({900, 900});
    Frame();
    EXPECT_EQ(position(), released);
}

// Where the press lands decides the whole drag: leaving the button later must not turn it into a
// pan, and the release must not add a jump.
TEST_F(CameraControllerTest, ADragThatStartsOnAButtonNeverPans) {
    AddButton(*scene);
    Vec2 onButton{960, 540}, offButton{300, 300};
    Input::SetMousePosition(onButton);
    Frame();
    // Checks the setup first: if the button did not register as UI, or covered the other point
    // too, the drag checks below would prove nothing.
    ASSERT_TRUE(CameraController::IsPointerOverUIObject());
    Input::SetMousePosition(offButton);
    Frame();
    ASSERT_FALSE(CameraController::IsPointerOverUIObject());

    Vec2 start = position();
    Input::SetMousePosition(onButton);
    Input::SetMouseButton(kMouseLeft, true);
    Frame();
    // Off the button and far across the course.
    for (int i = 1; i <= 8; ++i) {
        Input::SetMousePosition(onButton + Vec2{80.0f * i, -40.0f * i});
        Frame();
        EXPECT_EQ(position(), start);
    }
    EXPECT_FALSE(controller->isTouching());
    // Releasing ends the blocked drag, so the next press is judged afresh by its own position.
    Input::SetMouseButton(kMouseLeft, false);
    Frame();
    EXPECT_EQ(position(), start);

    // The same drag begun beside the button pans.
    Input::SetMousePosition(offButton);
    Input::SetMouseButton(kMouseLeft, true);
    Frame();
    Input::SetMousePosition(offButton + Vec2{100, 0});
    Frame();
    EXPECT_NE(position(), start);
}

// The canvas, image and pointer position match those of the blocked drag; the event system is the
// one thing left out, so it alone accounts for the different answer.
TEST_F(CameraControllerTest, WithoutAnEventSystemThePointerIsNeverOverUI) {
    UI::ResetResources();
    Canvas* canvas = UI::CreateCanvas(*scene);
    UI::CreateImage(canvas->node(), "Button", "", Color{1, 1, 1, 1}, {0, 0}, {200, 200});
    Input::SetMousePosition({960, 540});
    Frame();
    EXPECT_FALSE(CameraController::IsPointerOverUIObject());
}

// The gesture handlers are called directly, so the switch is tested apart from input handling. A
// pinch scales the size by old distance over new: 20 x 1 / 2 = 10 once dragging is back on.
TEST_F(CameraControllerTest, DraggingOffIgnoresPansAndZooms) {
    controller->DisableDrag();
    controller->OnSwipe({100, 100});
    controller->OnPinch({960, 540}, 1, 2);
    // A frame passes in case an ignored gesture had been stored to be applied later.
    Frame();
    EXPECT_EQ(position(), (Vec2{40, 0}));
    EXPECT_EQ(camera->orthographicSize, 20);
    controller->EnableDrag();
    controller->OnPinch({960, 540}, 1, 2);
    EXPECT_EQ(camera->orthographicSize, 10);
}

// Tracking takes x from ResetPosition and y from the car plus an offset, so the car's own x has no
// effect. In the last row 390 + 5.5 = 395.5 would show past the top, and the bound pulls the
// centre back to 389.
TEST_F(CameraControllerTest, TrackingKeepsTheViewAboveTheCarInTheMiddleColumn) {
    controller->SetBounds(0, 80, -25, 400);
    camera->orthographicSize = 11;
    controller->ToTrackMode();
    controller->ResetPosition(40);
    EXPECT_FALSE(controller->dragEnabled());
    // The car is added after tracking is switched on, so the controller has to find it by itself.
    driving::Car* car = AddCar({0, 0});
    // A view 11 units above its centre keeps the car in it: half of that ahead.
    const float ahead = CameraController::TrackingOffset(11);
    EXPECT_EQ(ahead, 5.5f);
    // Half of 71 would be 35.5; a tall view gets 25 instead.
    EXPECT_EQ(CameraController::TrackingOffset(71), 25) << "a portrait view keeps 25";
    struct Case {
        Vec2 car;
        Vec2 expect;
    } cases[] = {
        {{40, 10}, {40, 10 + ahead}},
        {{3, 120}, {40, 120 + ahead}},
        {{77, 60}, {40, 60 + ahead}},
        {{20, 390}, {40, 400 - 11}},  // the bounds still hold at the top
    };
    for (const Case& c : cases) {
        car->node().localPosition = {c.car.x, c.car.y, -1};
        Frame();
        EXPECT_NEAR(position().x, c.expect.x, 1e-4) << c.car.x << "," << c.car.y;
        EXPECT_NEAR(position().y, c.expect.y, 1e-4) << c.car.x << "," << c.car.y;
        // The car sits at z -1, but following it must not change the camera's depth.
        EXPECT_EQ(camera->node().WorldPosition().z, CameraController::DEPTH);
    }
}

// With no car to follow, a tracking camera leaves everything alone, even a size and position far
// outside the bounds, and the background does not move either.
TEST_F(CameraControllerTest, TrackingWithoutACarNeitherMovesNorClamps) {
    auto* background = scene->CreateNode("Background")->AddBehaviour<CourseBackground>();
    background->node().localPosition = {1, 2, 5};
    controller->SetBackground(background);
    controller->SetBounds(0, 80, -25, 400);
    controller->ToTrackMode();
    camera->orthographicSize = 300;  // larger than the bounds allow
    MoveCamera({5000, -5000});
    Frame();
    EXPECT_EQ(position(), (Vec2{5000, -5000}));
    EXPECT_EQ(camera->orthographicSize, 300);
    EXPECT_EQ(background->node().localPosition, (Vec3{1, 2, 5}));

    // Once a car appears, it is followed and the bounds hold again.
    controller->ResetPosition(40);
    AddCar({10, 100});
    Frame();
    EXPECT_NEAR(position().x, 40, 1e-3);
    // This is 100 + 25, the offset of a large view. It matches an offset worked out from the size
    // of 300 before the bounds cut it to 22.499; half of the smaller size would give about 111.
    EXPECT_NEAR(position().y, 125, 1e-3);
    EXPECT_NEAR(camera->orthographicSize, 22.499f, 1e-4);
}

// The background takes 0.75 of the camera's position on both axes, 40 to 30 and 100 to 75, and
// keeps its own z.
TEST_F(CameraControllerTest, TheSceneryFollowsAtThreeQuarters) {
    auto* background = scene->CreateNode("Background")->AddBehaviour<CourseBackground>();
    background->node().localPosition = {0, 0, 5};
    controller->SetBackground(background);
    MoveCamera({40, 100});
    Frame();
    EXPECT_EQ(background->node().WorldPosition(), (Vec3{30, 75, 5}));
}

// The glide lasts half a second, so after 0.25 s each value is halfway: x from 40 to 10 gives 25,
// y from 0 to 50 gives 25, the size from 20 to 8 gives 14 and the angle from 0 to 15 gives 7.5.
TEST_F(CameraControllerTest, AGlideIsLinearAndEndsExactly) {
    controller->CenterOn({10, 50}, 8, CameraController::SUMMARY_ROTATION_ANGLE);
    EXPECT_TRUE(controller->animating());
    Run(0.25);
    EXPECT_NEAR(position().x, 25, 1e-2);
    EXPECT_NEAR(position().y, 25, 1e-2);
    EXPECT_NEAR(camera->orthographicSize, 14, 1e-2);
    EXPECT_NEAR(camera->node().WorldRotation(), 7.5f, 1e-2);
    Run(0.25);
    // One more frame absorbs rounding in the summed frame times. The values are then compared
    // exactly, since the glide must land on its target and not merely near it.
    Frame();
    EXPECT_FALSE(controller->animating());
    EXPECT_EQ(position(), (Vec2{10, 50}));
    EXPECT_EQ(camera->orthographicSize, 8);
    EXPECT_EQ(camera->node().WorldRotation(), 15);
    EXPECT_EQ(camera->node().WorldPosition().z, CameraController::DEPTH);

    // Back to angle 0, keeping place and size.
    controller->CenterOn();
    Run(0.6);
    EXPECT_EQ(position(), (Vec2{10, 50}));
    EXPECT_EQ(camera->orthographicSize, 8);
    EXPECT_EQ(camera->node().WorldRotation(), 0);
}

// A glide takes priority over tracking although the car is already there. After 0.2 s y is about
// 4, on the way to 10; by 0.6 s the glide is over and the camera is at the car, with the glide's
// size kept.
TEST_F(CameraControllerTest, TrackingTakesOverOnceTheGlideEnds) {
    controller->ToTrackMode();
    controller->ResetPosition(40);
    AddCar({40, 300});
    controller->CenterOn({40, 10}, 12, 0);
    Run(0.2);
    EXPECT_LT(position().y, 10);  // still gliding from 0 toward 10
    Run(0.4);
    EXPECT_NEAR(position().y, 300 + CameraController::TrackingOffset(12), 1e-3);
    EXPECT_EQ(camera->orthographicSize, 12);
}

// The pinch ratio applies to the field of view and leaves the orthographic size alone. 60 x 3 / 1
// = 180 is held at 179.9, and 60 / 1000 = 0.06 is raised to 0.1.
TEST_F(CameraControllerTest, APerspectiveCameraPinchesItsFieldOfView) {
    camera->orthographic = false;
    struct Case {
        float fov, oldDistance, newDistance, expect;
    } cases[] = {
        {60, 1, 2, 30},
        {60, 3, 1, 179.9f},
        {60, 1, 1000, 0.1f},
    };
    for (const Case& c : cases) {
        camera->fieldOfView = c.fov;
        controller->OnPinch({960, 540}, c.oldDistance, c.newDistance);
        EXPECT_NEAR(camera->fieldOfView, c.expect, 1e-4) << c.oldDistance << "/" << c.newDistance;
        EXPECT_EQ(camera->orthographicSize, 20);
    }
}

// Where the bounds leave no valid range, the centre goes to their midpoint: 80 to 0 gives 40, and
// 400 to -25 gives 187.5. In the last row the usual formula would give 0.00014 - 0.001, a negative
// size, yet the size must stay above zero.
TEST_F(CameraControllerTest, BadBoundsAndScreensKeepTheViewFinite) {
    struct Case {
        const char* what;
        int width, height;
        float minX, maxX, minY, maxY;
        Vec2 expectAt;  // NaN: anywhere finite
    } cases[] = {
        {"0 x 0 screen", 0, 0, 0, 80, -25, 400, {NAN, NAN}},
        {"inverted bounds", 1920, 1080, 80, 0, 400, -25, {40, 187.5f}},
        {"inverted x only", 1920, 1080, 80, 0, -25, 400, {40, NAN}},
        {"bounds of one point", 1920, 1080, 40, 40, 10, 10, {40, 10}},
        {"bounds thinner than the margin", 1920, 1080, 0, 0.0005f, 0, 400, {0.00025f, NAN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::Set(1920, 1080);
        Screen::Set(c.width, c.height);
        camera->orthographicSize = 20;
        MoveCamera({100, 100});
        controller->SetBounds(c.minX, c.maxX, c.minY, c.maxY);
        Frame();
        EXPECT_TRUE(Finite(position()));
        EXPECT_TRUE(std::isfinite(camera->orthographicSize));
        EXPECT_GT(camera->orthographicSize, 0);
        // A NaN expectation skips that axis, which the finite check above still covers.
        if (!std::isnan(c.expectAt.x)) {
            EXPECT_NEAR(position().x, c.expectAt.x, 1e-3);
        }
        if (!std::isnan(c.expectAt.y)) {
            EXPECT_NEAR(position().y, c.expectAt.y, 1e-3);
        }
        // Pan and zoom keep it finite too.
        controller->OnSwipe({50, 50});
        controller->OnPinch({960, 540}, 1, 2);
        Frame();
        EXPECT_TRUE(Finite(position()));
        EXPECT_TRUE(std::isfinite(camera->orthographicSize));
        EXPECT_GT(camera->orthographicSize, 0);
    }
}

// The touch counterpart of the mouse drag: the world point under the finger when it lands is still
// under it after the move.
TEST_F(TouchCameraTest, OneFingerPansWithTheFinger) {
    Vec2 from{500, 500}, to{620, 560};
    Vec2 grabbed = WorldAt(from);
    Input::TouchBegin(0, from);
    Frame();
    EXPECT_TRUE(controller->isTouching());
    Input::TouchMove(0, to);
    Frame();
    EXPECT_NEAR(WorldAt(to).x, grabbed.x, 1e-3);
    EXPECT_NEAR(WorldAt(to).y, grabbed.y, 1e-3);
    EXPECT_EQ(controller->touchPosition(), to);

    // A finger that moves as it lifts moves nothing.
    Vec2 before = position();
    Input::TouchMove(0, to + Vec2{200, 0});
    // The move and the lift reach the controller in the same frame, and the lift wins.
    Input::TouchEnd(0);
    Frame();
    EXPECT_EQ(position(), before);
    EXPECT_FALSE(controller->isTouching());
}

// As with the mouse, the place where the touch begins settles it, however far the finger then
// slides.
TEST_F(TouchCameraTest, ATouchThatBeginsOnAButtonNeverPans) {
    AddButton(*scene);
    Vec2 start = position();
    Input::TouchBegin(0, {960, 540});
    Frame();
    EXPECT_FALSE(controller->isTouching());
    for (int i = 1; i <= 6; ++i) {
        Input::TouchMove(0, Vec2{960, 540} + Vec2{90.0f * i, 30.0f * i});
        Frame();
        EXPECT_EQ(position(), start);
    }
}

// The size scales by the old finger distance over the new: 20 x 320 / 520, about 12.3. Both
// fingers move 100 pixels outward, so the midpoint stays at 960 and the point under it must not
// move.
TEST_F(TouchCameraTest, TwoFingersPinchAroundTheirMidpoint) {
    Input::TouchBegin(0, {800, 540});
    Input::TouchBegin(1, {1120, 540});
    Frame();
    EXPECT_EQ(camera->orthographicSize, 20);  // no movement yet: nothing to compare
    Vec2 mid{960, 540};
    Vec2 under = WorldAt(mid);
    Input::TouchMove(0, {700, 540});
    Input::TouchMove(1, {1220, 540});
    Frame();
    EXPECT_TRUE(controller->isTouching());
    EXPECT_NEAR(camera->orthographicSize, 20 * 320.0f / 520.0f, 1e-4);
    EXPECT_NEAR(WorldAt(mid).x, under.x, 1e-3);
    EXPECT_NEAR(WorldAt(mid).y, under.y, 1e-3);

    // One finger lifting: that frame does nothing.
    float size = camera->orthographicSize;
    // The remaining finger moves in the very frame the other lifts, which must not be read as a
    // change of pinch distance.
    Input::TouchMove(0, {600, 540});
    Input::TouchEnd(1);
    Frame();
    EXPECT_EQ(camera->orthographicSize, size);
}

// A finger distance of zero makes the pinch ratio useless: meeting gives 120 / 0, parting 0 / 120
// and staying 0 / 0, which would make the size infinite, zero or NaN. Such a pinch must leave the
// size at 20.
TEST_F(TouchCameraTest, FingersOnOnePointNeverBreakTheView) {
    struct Case {
        Vec2 a0, b0, a1, b1;  // before and after
    } cases[] = {
        {{900, 540}, {1020, 540}, {960, 540}, {960, 540}},  // meet
        {{960, 540}, {960, 540}, {900, 540}, {1020, 540}},  // part
        {{960, 540}, {960, 540}, {960, 540}, {960, 540}},   // stay
    };
    for (const Case& c : cases) {
        camera->orthographicSize = 20;
        MoveCamera({40, 0});
        Input::TouchBegin(0, c.a0);
        Input::TouchBegin(1, c.b0);
        Frame();
        Input::TouchMove(0, c.a1);
        Input::TouchMove(1, c.b1);
        Frame();
        EXPECT_TRUE(Finite(position()));
        EXPECT_EQ(camera->orthographicSize, 20);
        Input::TouchEnd(0);
        Input::TouchEnd(1);
        // The first frame handles the lifts and the second passes with no finger down, so the next
        // case's touches start afresh.
        Frame();
        Frame();
    }
}

}  // namespace
}  // namespace dg
