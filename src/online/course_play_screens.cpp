/*
 * Plays a server course in a CourseEditor with editing off, from loading to leaving. The shared
 * Start loads and checks the course, calls OnStarted, makes the editor, then calls OnEditorReady,
 * so a derived screen can use the editor only from that second call on. The online screen adds
 * ghosts, a summary board and a kept best run, and its End sends the result before the editor
 * goes. The personal screen's End only disposes of the editor.
 */
#include "online/course_play_screens.h"

#include <cmath>

#include "course/base64.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "editor/course_editor_ui.h"
#include "online/leaderboard_calls.h"
#include "online/online_course_list_screen.h"
#include "online/personal_course_list_screen.h"
#include "online/server_calls.h"
#include "platform/behaviour.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "play/run_time.h"
#include "presentation/menu_background.h"
#include "presentation/music_selection_manager.h"
#include "presentation/popup_ui.h"
#include "screens/screens.h"
#include "story/best_runs.h"
#include "story/ghost_setting.h"

namespace dg {

namespace {

// Turns the destruction of a scene node into a callback.
class SceneWatch : public Behaviour {
  public:
    SceneWatch() { _hooks = 0; }
    std::function<void()> onSceneEnd;
    void OnDestroy() override {
        if (onSceneEnd) onSceneEnd();
    }
};

}  // namespace

PlayerCoursePlayScreen::~PlayerCoursePlayScreen() {
    *_alive = false;
    // The watch can outlive this screen, so its callback is cut. An editor not yet disposed of is
    // handed to CourseEditor::Release.
    if (auto* watch = static_cast<SceneWatch*>(_sceneWatch.get())) watch->onSceneEnd = nullptr;
    if (_editor && !_editor->disposed()) CourseEditor::Release(std::move(_editor));
}

void PlayerCoursePlayScreen::Start(std::any data) {
    auto* watch = Scene::Current()->CreateNode("PlayScreenWatch")->AddBehaviour<SceneWatch>();
    // The callback holds its own share of the flag, which the destructor sets to false, so the
    // test never touches a screen that is gone.
    watch->onSceneEnd = [this, alive = _alive] {
        if (*alive && _editor) _editor->Dispose();
    };
    _sceneWatch = Ref<Behaviour>(watch);
    std::optional<CourseModel> course;
    if (const auto* summary = std::any_cast<CourseSummaryModel>(&data)) {
        _summary = *summary;
        course = summary->course.Load();
    }
    if (!course || !Entities::entities || !course->Validate(*Entities::entities)) {
        // The editor needs a course even when loading fails, so an empty one takes its place.
        // _loadFailed then keeps the online screen from attaching ghosts or sending a result.
        course = CourseModel::CreateEmpty();
        _loadFailed = true;
    }
    OnStarted();
    RatingModel rating = _summary ? _summary->GetRating() : RatingModel{};
    _editor = std::make_unique<CourseEditor>(this, *course, BackgroundModel{}, &rating);
    OnEditorReady();
    MenuBackground::Hide();
    if (_loadFailed) ShowLoadError();
}

void PlayerCoursePlayScreen::HandleRetryAfterRun() {
    if (_editor) _editor->ToPrePlay();
}

void PlayerCoursePlayScreen::ShowLoadError() {
    // Start and HandleUnplayableCourse can both lead here, so the flag stops a second popup.
    if (_errorShown) return;
    _errorShown = true;
    PopupModel model;
    model.titleText = LOAD_ERROR_TITLE;
    model.descriptionText = LOAD_ERROR_TEXT;
    model.hasLeftButton = false;
    model.rightButtonText = "Ok";
    model.rightButtonAction = [this] { Exit(); };
    PopupUI::Show(model);
}

void PlayerCoursePlayScreen::DisposeEditor() {
    if (auto* watch = static_cast<SceneWatch*>(_sceneWatch.get())) {
        // Cut first, so that destroying the watch does not dispose of the editor through the
        // callback; that happens below.
        watch->onSceneEnd = nullptr;
        watch->node().Destroy();
    }
    _sceneWatch.reset();
    if (_editor) _editor->Dispose();
    _editor.reset();
}

void OnlineCoursePlayScreen::OnStarted() {
    // Without a summary there is no course to record a run for.
    if (_summary) {
        _courseId = _summary->course.id;
        _clearedBefore = _summary->run.cleared;
    }
    MusicSelectionManager::SignalPlayOnline();
}

void OnlineCoursePlayScreen::Start(std::any data) {
    if (auto* race = std::any_cast<OnlineRaceArgs>(&data)) {
        // race points inside data, so the rival is moved out before the next assignment replaces
        // what data holds.
        _rival = std::move(race->rival);
        data = std::move(race->summary);
    }
    PlayerCoursePlayScreen::Start(std::move(data));
}

void OnlineCoursePlayScreen::OnEditorReady() {
    Node* ui = _editor->ui() ? &_editor->ui()->node() : nullptr;
    // After a failed load, or without a summary (_courseId still -1), there is no race or board,
    // and PrepareRun goes to pre-play with an empty plan.
    if (!_loadFailed && _courseId >= 0) {
        _race = Ref<GhostRace>(GhostRace::Attach(*_editor, ui));
        if (GhostRace* race = _race.get()) {
            race->onWin = [this](const Run& won) { return KeepWin(won); };
            race->onRaceBest = [this] {
                _rival.reset();
                HandleRetryAfterRun();
            };
        }
        if (ui) {
            _board = Ref<OnlineSummaryBoard>(OnlineSummaryBoard::Attach(*_editor, *ui, _courseId));
            _board->onRaceBest = [this](Run run, const std::string& username) {
                _rival = RivalRun{username, std::move(run)};
                HandleRetryAfterRun();
            };
        }
    }
    PrepareRun();
}

void OnlineCoursePlayScreen::PrepareRun() {
    StoryGhostPlan plan;
    if (_race.get() && GhostSetting::Enabled())
        plan =
            PlanOnlineGhosts(_editor->isFight(),
                             BestRuns::Load(BestRuns::ONLINE, std::to_string(_courseId)), _rival);
    // The seed and ghosts are for the coming run, so both are set before ToPrePlay. With ghosts
    // switched off the plan is empty, and an empty list is passed.
    if (plan.seed) _editor->SetNextRunSeed(*plan.seed);
    if (GhostRace* race = _race.get()) race->SetGhosts(std::move(plan.ghosts));
    _editor->ToPrePlay();
    if (!plan.title.empty() && _editor->state() == CourseEditor::PRE_PLAY && _editor->ui())
        _editor->ui()->ShowMessage(plan.title, plan.detail, 0);
}

bool OnlineCoursePlayScreen::KeepWin(const Run& won) {
    // Rounded, not cut: an elapsed 12.3456 is passed on as 12346.
    if (OnlineSummaryBoard* board = _board.get())
        board->RunWon(static_cast<int>(std::lround(RunElapsed(won) * 1000)));
    std::string error;
    const bool best = BestRuns::Keep(BestRuns::ONLINE, std::to_string(_courseId), won, error);
    if (!error.empty()) Log::Warning("the best run was not kept: " + error);
    return best;
}

void OnlineCoursePlayScreen::HandleRetryAfterRun() {
    if (!_editor) return;
    if (_race.get())
        PrepareRun();
    else
        _editor->ToPrePlay();
}

void OnlineCoursePlayScreen::Exit() {
    Screens::TransitionTo<OnlineCourseListScreen>();
}

Routine OnlineCoursePlayScreen::End() {
    if (_editor && _courseId >= 0 && !_loadFailed) {
        RatingModel rating = _editor->CopyRating();
        // An earlier clear still counts: a player who cleared the course before and fails now
        // sends true.
        bool cleared = _editor->HasSucceededOnce() || _clearedBefore;
        // A clear made now carries its run, for the server to check and rank.
        const Run* won = _editor->HasSucceededOnce() ? _editor->LastWinningRun() : nullptr;
        // won comes from the editor, so the sending must finish before DisposeEditor.
        if (won)
            co_await LeaderboardCalls::SubmitClear(_courseId, rating.like, rating.dislike,
                                                   rating.report, Base64Encode(EncodeRun(*won)),
                                                   nullptr, &_verdict);
        else
            co_await ServerCalls::SubmitRun(_courseId, rating.like, rating.dislike, rating.report,
                                            cleared);
    }
    // The race was attached to the editor, so its node goes while the editor still exists.
    if (GhostRace* race = _race.get()) race->node().Destroy();
    DisposeEditor();
}

void PersonalCoursePlayScreen::Exit() {
    Screens::TransitionTo<PersonalCourseListScreen>();
}

Routine PersonalCoursePlayScreen::End() {
    DisposeEditor();
    // Nothing is awaited here, so this is what makes End a coroutine.
    co_return;
}

}  // namespace dg
