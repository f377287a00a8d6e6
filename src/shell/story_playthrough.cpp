#include "shell/story_playthrough.h"

#include <cstdio>

#include "course/course_asset.h"
#include "driving/car.h"
#include "platform/app_events.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "presentation/press_button.h"
#include "screens/screen_manager.h"
#include "shell/game.h"
#include "shell/main_menu_screen.h"
#include "shell/tutorial_screen.h"
#include "story/course_select_menu_screen.h"
#include "story/course_tile_view.h"
#include "story/courses.h"
#include "story/ending_cinematic_screen.h"
#include "story/save.h"
#include "story/state_manager.h"

namespace dg {

namespace {
// Every course cleared. The ending follows the final's first clear only, so
// a game that stopped during it does not show it again.
bool StoryDone() {
    StateManager* s = Game::state;
    return s && s->courseProgress.GetProgressPercentage() == 100;
}
}  // namespace

std::string StoryPlaythrough::NextCourse(const CourseSelectMenuScreen& map) {
    StateManager* s = Game::state;
    const Courses* courses = Courses::courses;
    if (!s || !courses) return "";
    std::string finalId;
    for (const CourseTile& tile : courses->Tiles()) {
        if (!tile.course) continue;
        CourseTileView* view = map.ViewAt(tile.x, tile.y);
        if (!view || !view->FaceShown()) continue;
        const std::string& id = tile.course->id;
        if (s->courseProgress.GetCourseProgress(id) != CourseProgressType::UNLOCKED) continue;
        if (tile.isFinal)
            finalId = id;
        else
            return id;
    }
    return finalId;
}

void StoryPlaythrough::Note(const std::string& what) {
    _log.push_back(what);
    // One line on the error stream per step, so a long headless run can be followed.
    std::fprintf(stderr, "playthrough: %s\n", what.c_str());
}

void StoryPlaythrough::OnFrame() {
    if (_finished || !Game::game || !Game::game->screenManager() || ScreenManager::locked) return;
    ScreenController* screen = Game::game->screenManager()->current();
    const double now = GameClock::TimePrecise();
    if (screen != _screen) {
        _screen = screen;
        _since = now;
        _waitUntil = 0;
    }
    if (now < _waitUntil) return;
    if (auto* menu = dynamic_cast<MainMenuScreen*>(screen)) {
        if (StoryDone()) {
            _finished = true;
            anyFinished = true;
            Note("done");
            // An autoplay ends itself: the game exits 0 once the story is done.
            AppEvents::quitRequested = true;
            return;
        }
        menu->HandleStoryClick();
    } else if (auto* tutorial = dynamic_cast<TutorialScreen*>(screen)) {
        // The car goes straight up the band on its own; the press after the
        // win is the way out.
        if (tutorial->won()) {
            Note("tutorial");
            tutorial->Finish();
        } else if (tutorial->car() && !tutorial->car()->enabled()) {
            // A thumb resting in the middle of the wheel: straight up the band.
            Input::SetMousePosition({static_cast<float>(Screen::width()) / 2, 72});
            tutorial->Drive();
        }
    } else if (auto* map = dynamic_cast<CourseSelectMenuScreen*>(screen)) {
        if (now - _since >= MAP_PAUSE) OnMap(*map);
    } else if (auto* ending = dynamic_cast<EndingCinematicScreen*>(screen)) {
        if (now - _since >= ENDING_PAUSE && ending->ui()) {
            Note("ending");
            ending->ui()->button->onClick.Invoke();
        }
    }
}

void StoryPlaythrough::OnMap(CourseSelectMenuScreen& map) {
    if (map.dead()) return;
    if (StoryDone()) {
        map.HandleBackClick();
        return;
    }
    const std::string id = NextCourse(map);
    if (id.empty()) return;
    const CourseTile* tile = Courses::courses->Get(id);
    const bool reveal = tile->isFinal && !Game::state->HasFlag(Save::REVEAL_CINEMATIC);
    map.HandleTileClick(id);
    if (reveal) {
        // Before the reveal the final tile's tap starts the reveal, never the course.
        Note("reveal");
        map.HandleStartClick();
        _waitUntil = GameClock::TimePrecise() + REVEAL_PAUSE;
        return;
    }
    Note("start " + id);
    map.HandleStartClick();
}

}  // namespace dg
