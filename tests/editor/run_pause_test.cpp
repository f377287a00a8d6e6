/*
 * Drives a car up a road in a live run and checks that every pause tried here, whether by key, pad
 * button, lost controller or lost focus, holds the car, and that the way back lets it go. StartRun
 * takes the editor through pre-play into play; a test then pauses by input or app event, steps
 * frames and compares the car's position, the popup and the game clock. The popup on top and the
 * clock's hold are shared by the whole process, so each loop disposes its editor and runs more
 * frames before the next round.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "driving/car.h"
#include "editor_fixture.h"
#include "platform/app_events.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/settings_store.h"
#include "platform/ui/rect_transform.h"
#include "runs/run_courses.h"
#include "services/player_settings.h"

namespace dg::testing {
namespace {

// A straight road the car drives up for a while.
CourseModel Road() {
    return StraightRoad(250, 300);
}

class RunPauseTest : public EditorFixture {
  protected:
    // gtest builds a new fixture for each test, so each gets its own store, in place before SetUp
    // and the test body run.
    RunPauseTest() { SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:")); }

    // The frames after ToPlayMode get the car going, so that a later standstill means something. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void StartRun() {
        Open(Road());
        editor->ToPrePlay();
        editor->ToPlayMode();
        Frames(20);
        ASSERT_EQ(editor->state(), CourseEditor::PLAY_MODE);
    }
    // Press and release get a frame each, so two calls in a row are two separate presses: the
    // first pauses, the second resumes.
    void PressEscape() {
        Input::SetKey(Key::Escape, true);
        Frame();
        Input::SetKey(Key::Escape, false);
        Frame();
    }
    Vec2 CarAt() { return editor->car()->node().WorldPosition().xy(); }
};

TEST_F(RunPauseTest, ALostFocusPausesOnlyWhenTheSettingAsks) {
    for (bool setting : {false, true}) {
        PlayerSettings::SetPauseOnFocusLoss(setting);
        StartRun();
        AppEvents::onFocus.Emit(false);
        Frames(2);
        EXPECT_EQ(editor->RunPaused(), setting) << setting;
        EXPECT_EQ(PopupUI::Top() != nullptr, setting) << setting;
        // In the second round the run is still paused here. Nothing resumes it, so the hold on the
        // clock has to end with the editor.
        editor->Dispose();
        editor.reset();
        Frames(30);  // the card goes with the editor's run
        EXPECT_FALSE(GameClock::Holding()) << setting;
        EXPECT_EQ(PopupUI::Top(), nullptr) << setting;
    }
}

TEST_F(RunPauseTest, APausedRunStandsStillWhileTheCardAnimates) {
    StartRun();
    PressEscape();
    ASSERT_TRUE(editor->RunPaused());
    PopupUI* card = PopupUI::Top();
    ASSERT_NE(card, nullptr);
    // Taken after the pause has set in, so the checks below can ask for exactly equal values.
    const Vec2 at = CarAt();
    const float left = editor->TimeLeft();
    const double frameTime = GameClock::FrameTime();
    Frames(60);
    EXPECT_EQ(CarAt().x, at.x);
    EXPECT_EQ(CarAt().y, at.y);
    EXPECT_EQ(editor->TimeLeft(), left);
    // The interface's clock goes on: the card slid in.
    EXPECT_GT(GameClock::FrameTime(), frameTime);
    ASSERT_NE(card->popupRect, nullptr);
    EXPECT_EQ(card->popupRect->anchoredPosition.y, 0);
    // Escape again resumes, and the car drives on.
    PressEscape();
    EXPECT_FALSE(editor->RunPaused());
    EXPECT_EQ(PopupUI::Top(), nullptr);
    Frames(10);
    EXPECT_GT(CarAt().y, at.y);
}

TEST_F(RunPauseTest, TheCardsButtonsResumeRetryAndLeave) {
    struct Case {
        const char* name;
        // A pointer to the handler, called on whichever popup is on top once the run is paused.
        void (PopupUI::*press)();
        CourseEditor::State after;
        int stops;
    };
    const Case cases[] = {
        {"resume", &PopupUI::HandleRightClick, CourseEditor::PLAY_MODE, 0},
        {"retry", &PopupUI::HandleMiddleClick, CourseEditor::PRE_PLAY, 0},
        {"leave", &PopupUI::HandleLeftClick, CourseEditor::PLAY_MODE, 1},
    };
    for (const Case& c : cases) {
        // The host serves all three rounds, so a stop counted in one would carry over to the next.
        host.stops = 0;
        StartRun();
        PressEscape();
        ASSERT_TRUE(editor->RunPaused()) << c.name;
        (PopupUI::Top()->*c.press)();
        Frames(30);
        // Leave is the stop button's: the fake host stays where it is.
        EXPECT_EQ(editor->state(), c.after) << c.name;
        EXPECT_EQ(host.stops, c.stops) << c.name;
        if (c.stops == 0) {
            EXPECT_FALSE(GameClock::Holding()) << c.name;
        }
        editor->Dispose();
        editor.reset();
        Frames(30);
        EXPECT_FALSE(GameClock::Holding()) << c.name;
    }
}

// Each way to pause a run stills it; the way back resumes it. A controller
// pulled out pauses (the car would drive on unsteered) and never resumes.
TEST_F(RunPauseTest, EscapeStartOrALostControllerPauseTheRun) {
    struct Case {
        const char* name;
        int controllers;  // connected when the run starts
        std::function<void()> pause, resume;
    };
    auto press = [this](PadButton b) {
        Input::SetPadButton(b, true);
        Frame();
        Input::SetPadButton(b, false);
        Frame();
    };
    // The extra frame gives the run time to notice that the controller is gone.
    auto pull = [this] {
        Input::RemoveGamepad();
        Frames(2);
    };
    const Case cases[] = {
        {"Escape, then Escape", 0, [this] { PressEscape(); }, [this] { PressEscape(); }},
        {"Start, then Start", 1, [&] { press(PadButton::Start); },
         [&] { press(PadButton::Start); }},
        {"Start, then Escape", 1, [&] { press(PadButton::Start); }, [this] { PressEscape(); }},
        {"the only controller pulled out, then Escape", 1, pull, [this] { PressEscape(); }},
        {"one of two pulled out, then Start on the other", 2, pull,
         [&] { press(PadButton::Start); }},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.controllers; ++i) Input::AddGamepad();
        StartRun();
        c.pause();
        ASSERT_TRUE(editor->RunPaused()) << c.name;
        const Vec2 at = CarAt();
        Frames(20);
        EXPECT_EQ(CarAt().y, at.y) << c.name;
        // Leaves one controller for the way back. With two at the start, the pause takes one and
        // this pull the other; the one added then presses Start.
        if (c.controllers > 0) {
            pull();  // pulled out while paused: still paused
            EXPECT_TRUE(editor->RunPaused()) << c.name;
            Input::AddGamepad();
        }
        c.resume();
        EXPECT_FALSE(editor->RunPaused()) << c.name;
        Frames(10);
        EXPECT_GT(CarAt().y, at.y) << c.name;
        editor->Dispose();
        editor.reset();
        // Controllers left from this round must not count in the next, which adds its own.
        Input::Reset();
        Input::SetMousePresent(true);
        Frames(30);
    }
}

TEST_F(RunPauseTest, EscapeOutsideARunPausesNothing) {
    Open(Road());
    PressEscape();
    EXPECT_FALSE(editor->RunPaused());
    editor->ToPrePlay();
    PressEscape();
    EXPECT_FALSE(editor->RunPaused());
    EXPECT_FALSE(GameClock::Holding());
    // Nor does a controller that comes and goes before the run.
    Input::AddGamepad();
    Frame();
    Input::RemoveGamepad();
    Frames(2);
    // With the fake host the Escape above leaves pre-play as it is; in the real screen it leads
    // back to editing.
    EXPECT_EQ(editor->state(), CourseEditor::PRE_PLAY);
    EXPECT_FALSE(editor->RunPaused());
}

}  // namespace
}  // namespace dg::testing
