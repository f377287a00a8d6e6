// Two fingers while painting on a touch screen: the second finger takes back
// what the first one's stroke painted and the pair pans and zooms the course;
// nothing paints again until a fresh press. A phone reports only touches; a
// desktop touch screen also moves the mouse with the first finger.
#include <cmath>

#include "course/course_layer.h"
#include "editor_fixture.h"

namespace dg::testing {
namespace {

class TouchGestureTest : public EditorFixture, public ::testing::WithParamInterface<bool> {
  protected:
    bool desktop() const { return GetParam(); }
    int Ground(int x, int y) { return section().groundLayer().Get(x, y); }

    void Down(int id, Vec2 p) {
        Input::TouchBegin(id, p);
        if (desktop() && id == 0) {
            Input::SetMousePosition(p);
            Input::SetMouseButton(kMouseLeft, true);
        }
    }
    void Move(int id, Vec2 p) {
        Input::TouchMove(id, p);
        if (desktop() && id == 0) Input::SetMousePosition(p);
    }
    void Up(int id) {
        Input::TouchEnd(id);
        if (desktop() && id == 0) Input::SetMouseButton(kMouseLeft, false);
    }
    Vec3 CameraAt() const { return camera->node().WorldPosition(); }

    // Zoomed in first, so the view has room to move every way.
    void FollowTheFingers() {
        Down(0, ScreenOf(36, 20));
        Down(1, ScreenOf(46, 20));
        Frame();
        Move(0, ScreenOf(31, 20));
        Move(1, ScreenOf(51, 20));
        Frame();
        Settle();
        // The world point under the midpoint stays under it as the pair moves.
        const Vec2 from = (Input::GetTouch(0).position + Input::GetTouch(1).position) * 0.5f;
        const Vec3 world = camera->ScreenToWorld(from);
        Move(0, Input::GetTouch(0).position + Vec2{-30, -40});
        Move(1, Input::GetTouch(1).position + Vec2{-30, -40});
        Frame();
        const Vec3 after = camera->ScreenToWorld(from + Vec2{-30, -40});
        EXPECT_NEAR(after.x, world.x, 0.05);
        EXPECT_NEAR(after.y, world.y, 0.05);
        Up(0);
        Up(1);
        Frame();
    }

    void SetUp() override {
        Input::SetMousePresent(desktop());
        Open(EmptyCourse());
        Settle();
        editor->HandleSelectOption(Entities::ICE_GROUND);
        while (editor->size() != 0) editor->HandleSizeClick();
    }
};

TEST_P(TouchGestureTest, ASecondFingerTakesBackTheStrokeAndPansAndZooms) {
    const size_t steps = editor->history().undoCount();
    Down(0, ScreenOf(30, 10));
    Frame();
    Move(0, ScreenOf(34, 10));
    Frame();
    ASSERT_EQ(Ground(30, 10), Entities::ICE_GROUND);
    ASSERT_EQ(Ground(34, 10), Entities::ICE_GROUND);

    // The second finger lands: the stroke is gone, and is no step to undo.
    const Vec2 a = ScreenOf(34, 10), b = ScreenOf(44, 10);
    Down(1, b);
    Frame();
    EXPECT_EQ(Ground(30, 10), 0);
    EXPECT_EQ(Ground(32, 10), 0);
    EXPECT_EQ(Ground(34, 10), 0);
    EXPECT_EQ(editor->history().undoCount(), steps);

    // Spreading the fingers zooms in; moving both pans; neither paints.
    const float size = camera->orthographicSize;
    Move(0, a - Vec2{60, 0});
    Move(1, b + Vec2{60, 0});
    Frame();
    EXPECT_LT(camera->orthographicSize, size);
    const Vec3 before = CameraAt();
    Move(0, a - Vec2{60, 200});
    Move(1, b + Vec2{60, -200});
    Frame();
    EXPECT_GT(CameraAt().y, before.y + 1) << "fingers moving down show more of the course above";
    EXPECT_EQ(section().CountEntity(Entities::ICE_GROUND, Entities::ICE_GROUND), 0);

    // Back to one finger: moving it paints nothing.
    Up(1);
    Frame();
    Move(0, ScreenOf(50, 20));
    Frame();
    Move(0, ScreenOf(52, 20));
    Frame();
    EXPECT_EQ(section().CountEntity(Entities::ICE_GROUND, Entities::ICE_GROUND), 0);
    Up(0);
    Frame();

    // A fresh press paints again (in the middle of the view it now shows).
    const Vec3 middle = camera->ScreenToWorld({360, 640});
    const int x = static_cast<int>(std::floor(middle.x)),
              y = static_cast<int>(std::floor(middle.y));
    Down(0, ScreenOf(x, y));
    Frame();
    EXPECT_EQ(Ground(x, y), Entities::ICE_GROUND);
    Up(0);
    Frame();
    EXPECT_EQ(editor->history().undoCount(), steps + 1);
}

TEST_P(TouchGestureTest, TheCourseFollowsTheFingers) {
    FollowTheFingers();
}

// With the drag tool, the camera also moves by itself (a phone's pinch, a
// desktop's mouse drag); together they still keep the course under the fingers.
TEST_P(TouchGestureTest, WithTheDragToolTheCourseFollowsTheFingersToo) {
    editor->HandleDragClick();
    ASSERT_TRUE(controller->dragEnabled());
    FollowTheFingers();
}

INSTANTIATE_TEST_SUITE_P(Devices, TouchGestureTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Desktop" : "Phone"; });

}  // namespace
}  // namespace dg::testing
