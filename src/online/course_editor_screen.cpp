#include "online/course_editor_screen.h"

#include <functional>

#include "course/background_model.h"
#include "course/entities.h"
#include "course/server_course_model.h"
#include "editor/course_checklist.h"
#include "editor/course_editor_ui.h"
#include "online/course_draft.h"
#include "online/submit_ui.h"
#include "platform/app_events.h"
#include "platform/behaviour.h"
#include "platform/game_clock.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "presentation/menu_background.h"
#include "presentation/music_selection_manager.h"
#include "presentation/popup_ui.h"
#include "screens/screens.h"
#include "services/android_back_mapper.h"
#include "services/assets.h"
#include "story/save.h"
#include "story/state_manager.h"

namespace dg {

// The screen's own node: it ticks the screen each frame and owns the back
// key, so both outlive the editor being replaced or disposed.
class EditorScreenTicker : public Behaviour {
  public:
    EditorScreenTicker() { _hooks = kFrameHook; }
    std::function<void()> tick;
    // The scene is going while the screen still runs (the app closes): the
    // world must be let go while it is still whole.
    std::function<void()> sceneEnds;
    void OnFrame() override {
        if (tick) tick();
    }
    void OnDestroy() override {
        if (sceneEnds) sceneEnds();
    }
};

namespace {

constexpr const char* SUBMIT_MESSAGE = "Complete to submit";

void ShowPopup(const std::string& title, const std::string& text, const std::string& left,
               std::function<void()> leftAction, const std::string& right,
               std::function<void()> rightAction) {
    PopupModel model;
    model.titleText = title;
    model.descriptionText = text;
    model.hasLeftButton = !left.empty();
    model.leftButtonText = left;
    model.rightButtonText = right;
    if (leftAction) model.leftButtonAction = std::move(leftAction);
    if (rightAction) model.rightButtonAction = std::move(rightAction);
    PopupUI::Show(model);
}

bool Usable(std::optional<CourseModel>& course) {
    if (!course) return false;
    // Without a catalog (tools and some tests) the course is taken as it is.
    return !Entities::entities || course->Validate(*Entities::entities);
}

}  // namespace

CourseEditorScreen::CourseEditorScreen() = default;

CourseEditorScreen::~CourseEditorScreen() {
    // Normally End has let everything go. When the game closes with the
    // screen still running, either the game drops its screen first (keep
    // the last edit here) or the scene went first and the editor was
    // disposed as it went (SceneEnds).
    if (_editor && !_editor->disposed() && DraftDirty()) WriteDraft();
    *_alive = false;
    if (_editor && !_editor->disposed()) CourseEditor::Release(std::move(_editor));
    _editor.reset();
    DropTicker();
}

void CourseEditorScreen::SceneEnds() {
    if (DraftDirty()) WriteDraft();
    if (_editor) _editor->Dispose();
    _ticker = {};
}

std::function<void()> CourseEditorScreen::Guarded(std::function<void()> f) const {
    return [alive = _alive, f = std::move(f)] {
        if (*alive) f();
    };
}

void CourseEditorScreen::DropTicker() {
    if (EditorScreenTicker* t = _ticker.get()) {
        t->tick = nullptr;
        t->sceneEnds = nullptr;
        t->node().Destroy();
    }
    _ticker = {};
}

void CourseEditorScreen::Start(std::any data) {
    // 1-2. The server's record of the course, or a new course.
    std::optional<CourseModel> loaded;
    if (const auto* record = std::any_cast<ServerCourseModel>(&data)) {
        _id = record->id;
        _name = record->name;
        loaded = record->Load();
        const std::optional<CourseModel> asStored = loaded;
        _loadFailed = !Usable(loaded);
        // Validate drops pieces this version does not know: the course is
        // then no longer the one on the server.
        _piecesDropped = !_loadFailed && !(*asStored == *loaded);
    } else {
        loaded = CourseModel::CreateEmpty();
    }
    _course = _loadFailed ? CourseModel::CreateEmpty() : std::move(*loaded);

    auto* ticker =
        Scene::Current()->CreateNode("CourseEditorScreen")->AddBehaviour<EditorScreenTicker>();
    _ticker = Ref<EditorScreenTicker>(ticker);
    ticker->tick = Guarded([this] { Tick(); });
    ticker->sceneEnds = Guarded([this] { SceneEnds(); });
    _draft = std::make_unique<CourseDraft>(CourseDraft::Key(_id));

    // 3.
    OpenEditor(_course);
    _opened = _editor->CopyCourse();
    // 4.
    MenuBackground::Hide();
    // 5.
    if (_loadFailed) {
        ShowPopup("Error",
                  "We couldn't load the course, it might be from an out dated version of the game",
                  "", nullptr, "Ok", nullptr);
    } else {
        if (_piecesDropped) ShowPopup(DROPPED_TITLE, DROPPED_TEXT, "", nullptr, "Ok", nullptr);
        OfferDraft();
    }
    // 6.
    MusicSelectionManager::SignalOpenEditor();

    AndroidBackMapper::Map(ticker, Guarded([this] { HandleBack(); }));
    _appTokens.push_back(AppEvents::onQuit.Connect([this] { HandleAppEvent(true); }));
    _appTokens.push_back(
        AppEvents::onPause.Connect([this](bool paused) { HandleAppEvent(paused); }));
    _appTokens.push_back(AppEvents::onFocus.Connect([this](bool) { HandleAppEvent(false); }));
}

void CourseEditorScreen::OpenEditor(const CourseModel& course) {
    if (_editor) CourseEditor::Release(std::move(_editor));
    _editor = std::make_unique<CourseEditor>(this, course, BackgroundModel{});
    _draftVersion = _editor->history().version();
    _editNoticed = false;
    _historyToken = _editor->onHistoryChanged.Connect([this] {
        _lastEditAt = GameClock::TimePrecise();
        _editNoticed = true;
    });
    // Everything played was committed first: the draft holds what is tested.
    _commitToken = _editor->onCommit.Connect([this] {
        if (DraftDirty()) WriteDraft();
    });
}

void CourseEditorScreen::OfferDraft() {
    if (!_draft->Exists()) return;
    std::string error;
    std::optional<CourseModel> draft = _draft->Read(Entities::entities, error);
    if (!Usable(draft)) {
        // Left in place: the next edit replaces it, and until then nothing is lost.
        Log::Warning("the editor's draft cannot be read back (" +
                     (error.empty() ? std::string("not a usable course") : error) +
                     "); it is not offered");
        return;
    }
    const std::optional<std::string> notSent = _draft->NotSentName();
    if (*draft == _opened && !notSent) return;  // nothing to win back
    if (notSent) _name = *notSent;
    auto restored = std::make_shared<CourseModel>(std::move(*draft));
    ShowPopup(notSent ? "Restore draft (not sent yet)" : "Restore draft",
              notSent ? "Your course \"" + *notSent +
                            "\" is not sent yet. Pick it up to submit it again, or start a new one?"
                      : "You left a course unfinished. Pick it up where you left it, or start a "
                        "new one?",
              "Discard", Guarded([this] {
                  if (_draft) _draft->Clear();
              }),
              "Restore", Guarded([this, restored] {
                  if (_editor) OpenEditor(*restored);
              }));
}

// --- Delegate ---

void CourseEditorScreen::HandleSubmit() {
    if (!_editor) return;
    _submissionMode = true;
    _editor->ToPrePlay(SUBMIT_MESSAGE);
    ShowChecklist();
}

void CourseEditorScreen::ShowChecklist() {
    if (!_editor || _editor->state() != CourseEditor::PRE_PLAY || !_editor->ui()) return;
    const CourseModel& course = _editor->save();
    std::vector<std::string> problems =
        PrePlayChecklist(course, _editor->duration(), _editor->isFight());
    std::string text;
    for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
    _editor->ui()->ShowMessage(SUBMIT_MESSAGE, text, 0);
}

void CourseEditorScreen::HandleContinueAfterRun() {
    if (!_editor) return;
    if (_submissionMode && _editor->LastRunIsSuccess())
        ShowSubmitScreen();
    else
        _editor->ToEditMode();  // submission mode stays set
}

void CourseEditorScreen::HandleStopDuringRun() {
    if (!_editor) return;
    _submissionMode = false;
    _editor->ToEditMode();
}

void CourseEditorScreen::HandleRetryAfterRun() {
    if (_editor) _editor->ToPrePlay();
}

void CourseEditorScreen::HandleExit() {
    if (_leaving) return;
    if (HasChanges())
        ShowLeavePrompt();
    else
        Leave();
}

void CourseEditorScreen::ShowLeavePrompt() {
    ShowPopup(
        "Leave the editor?",
        "Your course is not submitted. It is kept as a draft for the next time you create one.",
        "Stay", nullptr, "Leave", Guarded([this] { Leave(); }));
}

void CourseEditorScreen::HandleBack() {
    if (_leaving) return;
    if (!_editor) {
        ShowLeavePrompt();  // the naming screen has no way back to the editor
        return;
    }
    switch (_editor->state()) {
        case CourseEditor::EDITOR_MODE:
            HandleExit();
            return;
        case CourseEditor::PLAY_MODE:
            return;  // the run's own: it pauses
        default:
            // Before a run and after one, back returns to editing.
            HandleStopDuringRun();
            return;
    }
}

bool CourseEditorScreen::ShowEditTutorial() {
    StateManager* s = state();
    if (!s || s->HasFlag(Save::EDITOR_TUTORIAL)) return false;
    s->SetFlag(Save::EDITOR_TUTORIAL);
    return true;
}

void CourseEditorScreen::Leave() {
    if (_leaving) return;
    _leaving = true;
    _submitOnEnd = false;
    if (DraftDirty()) WriteDraft();
    if (leave)
        leave();
    else
        Screens::ToMainMenu();
}

// --- Naming ---

void CourseEditorScreen::ShowSubmitScreen() {
    if (!_editor) return;
    // 1. The tested course; the editor goes at the end of this frame, since
    // this runs inside one of its callbacks.
    _course = _editor->CopyCourse();
    // Naming follows a won test run only, so the last run is the win on
    // this very course.
    if (_editor->LastRunIsSuccess() && _editor->LastRun()) _winningRun = *_editor->LastRun();
    if (DraftDirty()) WriteDraft();
    CourseEditor::Release(std::move(_editor));
    _historyToken.reset();
    _commitToken.reset();
    // 2. The naming screen, over the menu's sea now that the course is gone.
    MenuBackground::Show();
    if (!Assets::assets || !Assets::assets->submitUI) return;
    SubmitUI* ui = Assets::CreateUI<SubmitUI>(Assets::assets->submitUI);
    if (!ui) return;
    _submitUI = Ref<SubmitUI>(ui);
    ui->SetName(_name);
    ui->onSubmit = Guarded([this] { HandleSubmitClick(); });
}

void CourseEditorScreen::HandleSubmitClick() {
    if (_leaving) return;
    _submitOnEnd = true;
    _leaving = true;
    if (leave)
        leave();
    else
        Screens::ToMainMenu();
}

SubmitUI* CourseEditorScreen::submitUI() const {
    return _submitUI.get();
}

Routine CourseEditorScreen::End() {
    // 1. The submission; the transition waits for it.
    if (_submitOnEnd && submitCourse) {
        Submission submission;
        submission.id = _id;
        submission.name = _submitUI ? _submitUI->Name() : _name;
        submission.course = _course;
        submission.winningRun = _winningRun;
        co_await submitCourse(submission);
        if (submission.accepted && _draft) _draft->Clear();
        if (!submission.accepted && submission.offline && _draft) {
            // Nothing is lost: the tested course waits, marked, for the next try.
            _draft->Write(_course);
            _draft->MarkNotSent(submission.name);
            ShowPopup(NOT_SENT_TITLE, NOT_SENT_TEXT, "", nullptr, "Ok", nullptr);
        }
    }
    // 2.
    if (_editor) {
        if (DraftDirty()) WriteDraft();
        CourseEditor::Release(std::move(_editor));
    }
    if (SubmitUI* ui = _submitUI.get()) ui->node().Destroy();
    _submitUI = {};
    _appTokens.clear();
    DropTicker();
    if (_draft) _draft->Flush();
}

// --- Drafts ---

bool CourseEditorScreen::DraftDirty() const {
    return _editor && _editor->history().version() != _draftVersion;
}

CourseModel CourseEditorScreen::CurrentCourse() const {
    return _editor ? _editor->CopyCourse() : _course;
}

bool CourseEditorScreen::HasChanges() const {
    return !(CurrentCourse() == _opened);
}

void CourseEditorScreen::WriteDraft() {
    if (!_draft) return;
    if (_editor) _draftVersion = _editor->history().version();
    _editNoticed = false;
    _draft->Write(CurrentCourse());
}

void CourseEditorScreen::Tick() {
    // The delay runs from the editor's announcement of the edit.
    if (_editNoticed && DraftDirty() && GameClock::TimePrecise() - _lastEditAt >= DRAFT_DELAY)
        WriteDraft();
}

void CourseEditorScreen::HandleAppEvent(bool leaving) {
    if (DraftDirty()) WriteDraft();
    // Quit, or sent to the background where the system may end the app
    // unasked: the draft must be in the store first. No frame waits then.
    if (leaving && _draft) _draft->Flush();
}

nlohmann::json CourseEditorScreen::DumpState() const {
    nlohmann::json j{
        {"id", _id},
        {"name", _name},
        {"submissionMode", _submissionMode},
        {"naming", _submitUI.get() != nullptr},
        {"changes", HasChanges()},
        {"course", std::to_string(std::hash<std::string>{}(CourseDraft::Encode(CurrentCourse())))}};
    if (_draft)
        j["draft"] = {{"key", _draft->key()},
                      {"unsaved", DraftDirty()},
                      {"writes", _draft->done()},
                      {"idle", _draft->idle()}};
    return j;
}

}  // namespace dg
