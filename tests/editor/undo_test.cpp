/*
 * Makes edits, undoes and redoes them, and judges the history by what happens to the grid, the
 * timer, the fight flag and the start anchor. Input comes through click handlers, direct calls on
 * the layers, or simulated keys and pointer, where a frame must run before the editor sees it. The
 * timer checks rest on a new course starting at 45 and each click moving it by 5.
 */
#include "course/course_layer.h"
#include "editor_fixture.h"
#include "presentation/press_button.h"

namespace dg::testing {
namespace {

class UndoTest : public EditorFixture {
  protected:
    int Ground(int x, int y) { return section().groundLayer().Get(x, y); }
    void Undo() { editor->HandleUndoClick(); }
    void Redo() { editor->HandleRedoClick(); }
};

TEST_F(UndoTest, EachKindOfEditIsOneStepBackAndForth) {
    Open(EmptyCourse());
    Settle();
    editor->HandleSelectOption(Entities::ICE_GROUND);
    Press(40, 200);
    DragTo(45, 200);
    Release();  // one stroke
    ASSERT_EQ(Ground(43, 200), Entities::ICE_GROUND);
    editor->HandleTimerPlusClick();  // 45 -> 50
    editor->HandleFightClick();      // the finish goes
    const Point start = section().groundLayer().startAnchor();
    section().groundLayer().HandleStartRightClick();
    Frame();  // the editor sees the start move
    ASSERT_NE(section().groundLayer().startAnchor(), start);
    // Stroke, timer, fight and start move. The fight click also took the finish away, yet the two
    // changes make one step.
    EXPECT_EQ(editor->history().undoCount(), 4u);

    Undo();
    EXPECT_EQ(section().groundLayer().startAnchor(), start);
    EXPECT_TRUE(editor->isFight());
    Undo();
    EXPECT_FALSE(editor->isFight());
    EXPECT_EQ(section().CountEntity(Entities::FINISH, Entities::FINISH), 1);
    EXPECT_EQ(editor->duration(), 50);
    Undo();
    EXPECT_EQ(editor->duration(), 45);
    EXPECT_EQ(Ground(43, 200), Entities::ICE_GROUND);
    Undo();
    EXPECT_EQ(Ground(43, 200), 0);
    Undo();  // nothing left
    EXPECT_EQ(Ground(43, 200), 0);

    Redo();
    EXPECT_EQ(Ground(43, 200), Entities::ICE_GROUND);
    // Timer, fight and start come back in the order they were made.
    Redo();
    Redo();
    Redo();
    EXPECT_TRUE(editor->isFight());
    EXPECT_EQ(editor->duration(), 50);
    EXPECT_NE(section().groundLayer().startAnchor(), start);

    // A new edit drops what could be redone.
    Undo();
    // The undo above left the start move to redo, so CanRedo would still be true if this edit did
    // not drop it.
    editor->HandleTimerMinusClick();
    EXPECT_FALSE(editor->history().CanRedo());
}

TEST_F(UndoTest, AClearIsOneStep) {
    Open(EmptyCourse());
    // Written straight to the section, so it needs the timer click below to enter the history
    // before the clear.
    section().Set(40, 200, Entities::MINE, 0, true, Shape::SQUARE, false);
    editor->HandleTimerPlusClick();  // records the mine with it
    editor->ClearCourse();
    EXPECT_EQ(section().CountEntity(Entities::MINE, Entities::MINE), 0);
    Undo();
    EXPECT_EQ(section().CountEntity(Entities::MINE, Entities::MINE), 1);
}

TEST_F(UndoTest, TheHistoryOutlivesAPlaytestAndKeepsTwoHundredSteps) {
    Open(EmptyCourse());
    Settle();
    editor->HandleSelectOption(Entities::ICE_GROUND);
    while (editor->size() != 0) editor->HandleSizeClick();
    Tap(40, 200);
    // A one-cell stroke keeps only the cell it changed.
    EXPECT_EQ(editor->history().cellCount(), 1u);
    // Even i adds 5 and odd i takes it off again, so the limit swings between 50 and 45 and ends
    // at 45.
    for (int i = 0; i < 250; ++i) {
        if (i % 2)
            editor->HandleTimerMinusClick();
        else
            editor->HandleTimerPlusClick();
    }
    editor->ToPrePlay();
    editor->ToEditMode();
    EXPECT_GE(editor->history().undoCount(), 200u);
    int undone = 0;
    // 251 steps were made; the bound of 300 ends the loop should CanUndo never turn false.
    while (editor->history().CanUndo() && undone < 300) {
        Undo();
        ++undone;
    }
    EXPECT_GE(undone, 200);
    // The limit is 45 after an even number of timer clicks, so this holds after exactly 200 undos
    // and also after all of them.
    EXPECT_EQ(editor->duration(), 45);
}

TEST_F(UndoTest, ControlZUndoesAndControlShiftZOrControlYRedo) {
    Open(EmptyCourse());
    editor->HandleTimerPlusClick();
    editor->HandleTimerPlusClick();
    // Holds the keys together for one frame and releases them for another, so the next chord
    // counts as a new press.
    auto chord = [this](std::initializer_list<Key> keys) {
        for (Key k : keys) Input::SetKey(k, true);
        Frame();
        for (Key k : keys) Input::SetKey(k, false);
        Frame();
    };
    chord({Key::Control, Key::Z});
    EXPECT_EQ(editor->duration(), 50);
    EXPECT_EQ(editor->circleRadius(), 0) << "not a circle stroke";
    chord({Key::Control, Key::Z});
    EXPECT_EQ(editor->duration(), 45);
    chord({Key::Control, Key::LeftShift, Key::Z});
    EXPECT_EQ(editor->duration(), 50);
    chord({Key::Control, Key::Y});
    EXPECT_EQ(editor->duration(), 55);
}

TEST_F(UndoTest, ThePanelShowsWhetherThereIsAnythingToUndoOrRedo) {
    Open(EmptyCourse());
    EXPECT_FALSE(editor->ui()->undoButton->isEnabled());
    editor->HandleTimerPlusClick();
    // No frame runs between the click and this check: the buttons must be brought up to date by
    // the click itself.
    EXPECT_TRUE(editor->ui()->undoButton->isEnabled());
    EXPECT_FALSE(editor->ui()->redoButton->isEnabled());
    Undo();
    EXPECT_FALSE(editor->ui()->undoButton->isEnabled());
    EXPECT_TRUE(editor->ui()->redoButton->isEnabled());
}

// --- Desktop keys ---

TEST_F(UndoTest, DesktopKeysPlayPickRowsZoomAndPan) {
    Open(EmptyCourse());
    Settle();
    Input::SetKey(Key::Num2, true);
    Frame();
    Input::SetKey(Key::Num2, false);
    EXPECT_EQ(editor->selectedId(), editor->placeableEntities()[6]->id);

    PointAt(40, 40);
    const float size = camera->orthographicSize;
    Input::AddScroll({0, 1});
    Frame();
    // One scroll step divides the orthographic size by 1.2; a smaller size is a closer view.
    EXPECT_NEAR(camera->orthographicSize, size / 1.2f, 0.01f);

    Input::AddScroll({0, -1});
    Frame();
    // Time passes before the camera position is noted, so movement from the zoom is not taken for
    // the pan.
    Run(0.2);
    const Vec3 before = camera->node().localPosition;
    Input::SetMouseButton(kMouseRight, true);
    Frame();
    Input::SetMousePosition(Input::mousePosition() + Vec2{0, -100});
    Frame();
    Input::SetMouseButton(kMouseRight, false);
    Frame();
    // The pointer went down by 100, so the camera goes up and the course follows the pointer.
    EXPECT_GT(camera->node().localPosition.y, before.y + 1);
    EXPECT_EQ(section().groundLayer().Get(40, 40), 0) << "a pan paints nothing";

    Input::SetKey(Key::Space, true);
    Frame();
    Input::SetKey(Key::Space, false);
    EXPECT_EQ(editor->state(), CourseEditor::PRE_PLAY);
    Frame();
    Input::SetKey(Key::Return, true);
    Frame();
    Input::SetKey(Key::Return, false);
    EXPECT_EQ(editor->state(), CourseEditor::PLAY_MODE);
    Input::SetKey(Key::Escape, true);
    Frame();
    EXPECT_EQ(host.stops, 0) << "the back key is the host's";
}

}  // namespace
}  // namespace dg::testing
