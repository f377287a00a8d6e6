#include "story/story_autoplay.h"

#include <algorithm>

#include "editor/course_editor.h"
#include "platform/game_clock.h"
#include "platform/routine.h"
#include "screens/screen_manager.h"
#include "services/context.h"
#include "story/story_course_screen.h"

namespace dg {

namespace {
// Whether `editor` still lives: a screen may drop it while this waits.
bool Live(const CourseEditor* editor) {
    const auto& all = CourseEditor::Instances();
    return std::find(all.begin(), all.end(), editor) != all.end() && !editor->disposed();
}

Routine Wait(double seconds) {
    const double until = GameClock::TimePrecise() + seconds;
    while (GameClock::TimePrecise() < until) co_await NextFrame();
}

Routine Drive(CourseEditor* editor, std::string courseId, int* wins) {
    // A player sees the course only once the cover has gone.
    while (ScreenManager::locked) co_await NextFrame();
    co_await Wait(StoryAutoPlay::START_AFTER);
    if (!Live(editor) || editor->state() != CourseEditor::PRE_PLAY) co_return;
    if (StoryAutoPlay::replay && StoryAutoPlay::replay(*editor, courseId)) co_return;
    editor->ToPlayMode();
    co_await Wait(StoryAutoPlay::DRIVE_FOR);
    if (!Live(editor) || editor->state() != CourseEditor::PLAY_MODE) co_return;
    editor->ToSuccess();
    ++*wins;
    if (editor->state() == CourseEditor::SUCCESS_BOSS_ANIMATION) {
        co_await Wait(StoryAutoPlay::SUMMARY_FOR);
        if (!Live(editor)) co_return;
        editor->FinishSuccess();
    }
    // A host that skips the celebration has already moved on.
    if (!Live(editor) || editor->state() != CourseEditor::SUCCESS) co_return;
    co_await Wait(StoryAutoPlay::SUMMARY_FOR);
    if (Live(editor) && editor->state() == CourseEditor::SUCCESS) editor->HandleSummaryMainClick();
}
}  // namespace

void StoryAutoPlay::Install() {
    _wins = 0;
    StoryCourseScreen::autoPlay = [](CourseEditor& editor, const std::string& courseId) {
        Context::StartRoutine(Drive(&editor, courseId, &_wins));
    };
}

void StoryAutoPlay::Uninstall() {
    StoryCourseScreen::autoPlay = nullptr;
}

}  // namespace dg
