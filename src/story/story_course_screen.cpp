/*
 * Runs story courses inside a `CourseEditor`, either one course or the final course section by
 * section. `LoadStoryCourse` turns an asset into a model, the screen builds an editor on it, and
 * the editor calls back through the delegate methods when a run is stopped, retried or continued.
 * Those callbacks either rebuild for another run or leave for the map or the ending, writing a
 * clear to the store before the transition. Once `_leaving` is set, later stop, retry and continue
 * calls do nothing, so a visit is recorded once.
 */
#include "story/story_course_screen.h"

#include "course/course_asset.h"
#include "course/entities.h"
#include "editor/course_editor_ui.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/random.h"
#include "play/run_time.h"
#include "presentation/menu_background.h"
#include "presentation/music_selection_manager.h"
#include "presentation/popup_ui.h"
#include "screens/overlay_ui.h"
#include "screens/screens.h"
#include "services/context.h"
#include "story/author_runs.h"
#include "story/best_runs.h"
#include "story/best_times.h"
#include "story/course_select_menu_screen.h"
#include "story/courses.h"
#include "story/ending_cinematic_screen.h"
#include "story/ghost_setting.h"
#include "story/medals.h"
#include "story/save.h"
#include "story/state_manager.h"
#include "story/story_ghosts.h"

namespace dg {

// The returned model points into the asset's own cached course, so it is valid only as long as
// that cache is. A null asset gives an empty result; an asset that fails validation still gives
// its background, and the null model is what callers test for failure.
StoryCourseLoad LoadStoryCourse(CourseAsset* asset) {
    StoryCourseLoad load;
    if (!asset) return load;
    load.background = asset->background;
    asset->Load();
    // Validated where it is cached: the check clears unknown cells, so a
    // second visit finds nothing more to do, and no copy is made for it.
    CourseModel& model = *asset->_cacheCourse;
    if (!Entities::entities || !model.Validate(*Entities::entities)) {
        Log::Warning("story course " + asset->id + " is not a valid course");
        return load;
    }
    load.model = &model;
    return load;
}

void ShowStoryLoadError() {
    PopupModel popup;
    popup.titleText = "Error";
    popup.descriptionText =
        "We couldn't load the course, it might be from an out dated version of the game";
    popup.hasLeftButton = false;
    popup.rightButtonText = "Ok";
    popup.rightButtonAction = [] { Screens::TransitionTo<CourseSelectMenuScreen>(); };
    PopupUI::Show(popup);
}

namespace {
// The end of a story visit: the ending once, after the final course's
// first clear; the map otherwise.
void LeaveAfter(bool clearedFinal) {
    // The ending flag is only read here, not set. Without a state manager the map is the way out,
    // even after a final clear.
    StateManager* s = ScreenController::state();
    if (clearedFinal && s && !s->HasFlag(Save::END_CINEMATIC))
        Screens::TransitionTo<EndingCinematicScreen>();
    else
        Screens::TransitionTo<CourseSelectMenuScreen>();
}
}  // namespace

// --- One story course ---

void StoryCourseScreen::Start(std::any data) {
    // The pointer form of `any_cast` gives null instead of throwing, so data that holds no string
    // leaves the id as it was.
    if (const std::string* id = std::any_cast<std::string>(&data)) _courseId = *id;
    const Courses* courses = Courses::courses;
    const CourseTile* tile = courses ? courses->Get(_courseId) : nullptr;
    StoryCourseLoad load = LoadStoryCourse(tile ? tile->course : nullptr);
    _loadFailed = !load.model;
    // A failed load still gets an editor, on an empty course, so the screen has something to show
    // behind the error popup.
    _editor = std::make_unique<CourseEditor>(
        this, load.model ? *load.model : CourseModel::CreateEmpty(), load.background);
    if (_loadFailed) {
        _editor->ToPrePlay();
        ShowStoryLoadError();
    } else {
        // The race is attached only to a course that loaded, so `_race` may be empty and its users
        // test it first. Both callbacks capture this screen; `End` destroys the race's node before
        // it disposes of the editor.
        _race = Ref<GhostRace>(
            GhostRace::Attach(*_editor, _editor->ui() ? &_editor->ui()->node() : nullptr));
        if (GhostRace* race = _race.get()) {
            race->onWin = [this](const Run& won) { return KeepWin(won); };
            race->onRaceBest = [this] { HandleRetryAfterRun(); };
        }
        PrepareRun();
    }
    MenuBackground::Hide();
    MusicSelectionManager::SignalPlayCourse(tile ? tile->course : nullptr, tile && tile->isFinal);
    if (!_loadFailed && autoPlay && _editor->state() == CourseEditor::PRE_PLAY)
        autoPlay(*_editor, _courseId);
}

Routine StoryCourseScreen::End() {
    if (GhostRace* race = _race.get()) race->node().Destroy();
    if (_editor) _editor->Dispose();
    co_return;
}

// Called before every run of a loaded course, so a change of the ghost setting takes effect at the
// next retry. When not racing, the default plan still goes to `SetGhosts` and sets no seed.
void StoryCourseScreen::PrepareRun() {
    GhostRace* race = _race.get();
    // The stored-run playthrough drives the author's own runs: nothing to race.
    const bool racing = race && !autoPlay && GhostSetting::Enabled();
    StoryGhostPlan plan;
    if (racing)
        plan = PlanStoryGhosts(_editor->isFight(), BestRuns::Load(BestRuns::STORY, _courseId),
                               AuthorRuns::Of(_courseId), Random::Global().NextU32());
    // The seed has to be in place before `ToPrePlay`, which builds the course with it.
    if (plan.seed) _editor->SetNextRunSeed(*plan.seed);
    if (race) race->SetGhosts(std::move(plan.ghosts));
    _editor->ToPrePlay();
    if (!plan.title.empty() && _editor->state() == CourseEditor::PRE_PLAY && _editor->ui())
        _editor->ui()->ShowMessage(plan.title, plan.detail, 0);
}

// The medal is recorded for every win, whether or not the run is a new best. A best run that
// cannot be stored is only logged, and the result goes back to the race through `onWin`.
bool StoryCourseScreen::KeepWin(const Run& won) {
    Medals::Record(_courseId, RunElapsed(won), AuthorRuns::Time(_courseId));
    std::string error;
    const bool best = BestRuns::Keep(BestRuns::STORY, _courseId, won, error);
    if (!error.empty()) Log::Warning("the best run was not kept: " + error);
    return best;
}

// Setting the flag makes `Exit` skip all progress and `KeepBestTime` skip the time, as after a
// failed load.
void StoryCourseScreen::HandleUnplayableCourse() {
    _loadFailed = true;
    ShowStoryLoadError();
}

// Works from the editor's current run, so it must be called before a rebuild. For example, after a
// win with 12 seconds left, a retry records the 12 here; leaving halfway through the next run then
// stops at the state check, and `Exit` still stores the clear.
void StoryCourseScreen::KeepBestTime() {
    if (_loadFailed || !_editor || !_editor->LastRunIsSuccess() || !_editor->useDuration()) return;
    if (_editor->state() != CourseEditor::SUCCESS) return;
    BestTimes::Record(_courseId, _editor->runTimeLeft());
}

void StoryCourseScreen::HandleContinueAfterRun() {
    Exit();
}

void StoryCourseScreen::HandleRetryAfterRun() {
    if (_leaving || !_editor) return;
    KeepBestTime();
    if (_loadFailed)
        _editor->ToPrePlay();
    else
        PrepareRun();
    // The installed autoplay routine drives a single run, so each retry has to hand the editor
    // over again.
    if (!_loadFailed && autoPlay && _editor->state() == CourseEditor::PRE_PLAY)
        autoPlay(*_editor, _courseId);
}

void StoryCourseScreen::Exit() {
    if (_leaving) return;
    _leaving = true;
    StateManager* s = state();
    const Courses* courses = Courses::courses;
    const CourseTile* tile = courses && !_loadFailed ? courses->Get(_courseId) : nullptr;
    if (!s || !tile) {
        Screens::TransitionTo<CourseSelectMenuScreen>();
        return;
    }
    // This asks about the whole visit, not the last run: a win followed by a lost retry still
    // counts as a clear.
    if (_editor && _editor->HasSucceededOnce()) {
        // Stored at once: a clear is never lost to a kill on the way out.
        s->courseProgress.SetLastCourseCleared(_courseId);
        s->Save();
        KeepBestTime();
        LeaveAfter(tile->isFinal);
        return;
    }
    // Without a clear only the last course run is noted, and `Save` is not called on this path.
    s->courseProgress.SetLastCourseRun(_courseId);
    Screens::TransitionTo<CourseSelectMenuScreen>();
}

// --- The final course ---

std::vector<CourseAsset*> FinalStoryCourseScreen::Sections() {
    // The pointers lead into the course table itself, so callers fetch the list again each time
    // instead of keeping it.
    std::vector<CourseAsset*> sections;
    Courses* courses = Courses::courses;
    if (!courses) return sections;
    for (CourseAsset& section : courses->finalBoss) sections.push_back(&section);
    if (sections.empty()) {
        // No authored sections: the final tile's own course is the only one.
        if (const CourseTile* tile = courses->Get(courses->map().finalId); tile && tile->course)
            sections.push_back(tile->course);
    }
    return sections;
}

void FinalStoryCourseScreen::Start(std::any) {
    RunCurrent();
    MenuBackground::Hide();
    MusicSelectionManager::SignalPlayFinal();
}

Routine FinalStoryCourseScreen::End() {
    *_alive = false;
    if (_editor) _editor->Dispose();
    co_return;
}

void FinalStoryCourseScreen::RunCurrent() {
    // The previous section's editor is released before the next is built. An `_idx` past the end
    // gives a null section, which ends in the load error below; past that return, `section` is
    // never null.
    if (_editor) CourseEditor::Release(std::move(_editor));
    const std::vector<CourseAsset*> sections = Sections();
    CourseAsset* section =
        _idx < static_cast<int>(sections.size()) ? sections[static_cast<size_t>(_idx)] : nullptr;
    StoryCourseLoad load = LoadStoryCourse(section);
    _loadFailed = !load.model;
    _editor = std::make_unique<CourseEditor>(
        this, load.model ? *load.model : CourseModel::CreateEmpty(), load.background);
    _editor->ToPrePlay();
    if (_loadFailed) {
        ShowStoryLoadError();
        return;
    }
    // Each section plays as itself: its own stored run, not the tile's.
    if (StoryCourseScreen::autoPlay && _editor->state() == CourseEditor::PRE_PLAY)
        StoryCourseScreen::autoPlay(*_editor, section->id);
}

void FinalStoryCourseScreen::FadeAndRunCurrent() {
    Context::StartRoutine(_FadeAndRunCurrent(_alive));
}

// The screen may end while the cover is closing. `alive` is held by value in the coroutine, so it
// can still be read then, and it must be tested before `RunCurrent` touches any member.
dg::Routine FinalStoryCourseScreen::_FadeAndRunCurrent(std::shared_ptr<bool> alive) {
    co_await OverlayUI::Cover();
    if (!*alive) co_return;
    RunCurrent();
    co_await OverlayUI::Hide();
}

void FinalStoryCourseScreen::HandleUnplayableCourse() {
    _loadFailed = true;
    ShowStoryLoadError();
}

void FinalStoryCourseScreen::Leave() {
    _leaving = true;
}

void FinalStoryCourseScreen::HandleStopDuringRun() {
    if (_leaving) return;
    Leave();
    Screens::TransitionTo<CourseSelectMenuScreen>();
}

void FinalStoryCourseScreen::HandleRetryAfterRun() {
    if (_leaving || !_editor) return;
    // `_idx` stays as it is, so a retry rebuilds the current section and not the whole final
    // course.
    _editor->ToPrePlay();
    const std::vector<CourseAsset*> sections = Sections();
    if (!_loadFailed && StoryCourseScreen::autoPlay && _editor->state() == CourseEditor::PRE_PLAY &&
        _idx < static_cast<int>(sections.size()))
        StoryCourseScreen::autoPlay(*_editor, sections[static_cast<size_t>(_idx)]->id);
}

void FinalStoryCourseScreen::HandleContinueAfterRun() {
    if (_leaving || !_editor) return;
    StateManager* s = state();
    const Courses* courses = Courses::courses;
    if (_loadFailed || !s || !courses) {
        Leave();
        Screens::TransitionTo<CourseSelectMenuScreen>();
        return;
    }
    const std::string finalId = courses->map().finalId;
    // Each section has its own editor, so this tells only whether the current section was cleared.
    // With three sections, clearing the first makes `_idx` 1 and fades to the second; clearing the
    // third makes it 3, which is past the end, and the final course counts as cleared.
    if (_editor->HasSucceededOnce()) {
        ++_idx;
        if (_idx < static_cast<int>(Sections().size())) {
            FadeAndRunCurrent();
            return;
        }
        Leave();
        // Saved at once, as every story clear: the ending's flag must never
        // outlive the clear it celebrates.
        s->courseProgress.SetLastCourseCleared(finalId);
        s->Save();
        LeaveAfter(true);
        return;
    }
    // Giving up in a later section records the final course as run, not cleared; the sections
    // already won are not stored.
    Leave();
    s->courseProgress.SetLastCourseRun(finalId);
    Screens::TransitionTo<CourseSelectMenuScreen>();
}

}  // namespace dg
