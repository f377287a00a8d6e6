#pragma once
// The whole game over an in-memory store with the stand-in story, and the
// ways a test moves through its screens.
#include <gtest/gtest.h>

#include <string>

#include "editor/course_editor.h"
#include "platform/log.h"
#include "screens/screen_manager.h"
#include "shell/game.h"
#include "story/course_select_menu_screen.h"
#include "story/courses.h"
#include "story/state_manager.h"
#include "story/story_autoplay.h"
#include "story/story_course_screen.h"
#include "support/game_fixture.h"

namespace dg::testing {

class StoryGameFixture : public GameFixture {
  protected:
    ~StoryGameFixture() override { StoryAutoPlay::Uninstall(); }

    void StartStory(bool autoplay = false) {
        GameOptions options;
        options.placeholderStory = true;
        options.autoplayStory = autoplay;
        StartGame(options);
    }

    StateManager& state() const { return *Game::state; }
    CourseProgressState& progress() const { return Game::state->courseProgress; }

    template <class T>
    T* Screen() const {
        return dynamic_cast<T*>(current());
    }
    // Runs until no transition is under way (or `limit` seconds passed).
    void Settle(double limit = 5, float dt = 1.0f / 30.0f) {
        Run(0.05, dt);
        const double end = GameClock::TimePrecise() + limit;
        while (ScreenManager::locked && GameClock::TimePrecise() < end) Frame(dt);
    }
    template <class T>
    T* Open(std::any data = {}) {
        Game::TransitionTo<T>(std::move(data));
        Settle();
        return Screen<T>();
    }
    // Plays the current story course's editor to a win or a loss.
    static void Win(CourseEditor& e) {
        if (e.state() == CourseEditor::PRE_PLAY) e.ToPlayMode();
        e.ToSuccess();
        if (e.state() == CourseEditor::SUCCESS_BOSS_ANIMATION) e.FinishSuccess();
    }
    static void Lose(CourseEditor& e) {
        if (e.state() == CourseEditor::PRE_PLAY) e.ToPlayMode();
        e.ToFailure(false);
    }

    LogCapture quiet;  // stand-in courses and missing sprites warn; tests read no log
};

}  // namespace dg::testing
