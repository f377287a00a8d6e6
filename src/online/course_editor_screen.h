#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "course/course_model.h"
#include "course/run_file.h"
#include "editor/course_editor.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "screens/screen_controller.h"

namespace dg {

class CourseDraft;
class EditorScreenTicker;
class SubmitUI;

// The player's own course: build it, test it, name it and submit it. Edits
// are kept as a draft in the settings store, so that nothing the player made
// is lost to a crash, a kill or a closed app, and a new course offers the
// draft left behind. Start takes the server record of the course to edit
// (a ServerCourseModel) or anything else for a new course.
class CourseEditorScreen : public ScreenController, public ICourseEditorDelegate {
  public:
    static constexpr double DRAFT_DELAY = 2;  // seconds after the last edit

    // What the server is asked to store when the screen ends after naming.
    struct Submission {
        int id = -1;  // -1: a course the server does not hold yet
        std::string name;
        CourseModel course;
        // The test run that won on `course`: the server replays it to mark
        // the course verified.
        std::optional<Run> winningRun;
        bool accepted = false;  // set by the server call; the draft goes then
        bool offline = false;   // no answer: the course stays a draft, not sent yet
    };
    static constexpr const char* NOT_SENT_TITLE = "Not sent yet";
    static constexpr const char* NOT_SENT_TEXT =
        "We can't reach the server. Your course is kept as a draft, not sent yet: open the "
        "editor and submit it again when you're back online.";
    // The server call, filled by the online layer; while it is empty nothing
    // is sent and the submit button stays hidden.
    static inline std::function<Routine(Submission&)> submitCourse;
    // Where the screen leaves to (the player's course list); the main menu
    // while it is empty.
    static inline std::function<void()> leave;

    CourseEditorScreen();
    ~CourseEditorScreen() override;

    void Start(std::any data) override;
    Routine End() override;
    std::string TypeName() const override { return "CourseEditorScreen"; }

    // --- ICourseEditorDelegate ---
    void HandleStopDuringRun() override;
    void HandleContinueAfterRun() override;
    void HandleRetryAfterRun() override;
    bool SkipCelebration() override { return false; }
    RunExit ContinueLeadsTo() override { return RunExit::Editor; }
    void HandleSubmit() override;
    void HandleExit() override;
    bool EnableSubmitAndExit() override { return static_cast<bool>(submitCourse); }
    bool EnableRating() override { return false; }
    bool ShowEditTutorial() override;

    void ShowSubmitScreen();
    void HandleSubmitClick();
    // The back key: stops a run, else asks to leave.
    void HandleBack();

    // Whether the course differs from the one the screen opened with.
    bool HasChanges() const;
    // The course as it stands: the editor's, or the one being named.
    CourseModel CurrentCourse() const;

    // --- Read by the state dump and tests ---
    CourseEditor* editor() const { return _editor.get(); }
    SubmitUI* submitUI() const;
    bool submissionMode() const { return _submissionMode; }
    bool submitOnEnd() const { return _submitOnEnd; }
    int id() const { return _id; }
    const std::string& name() const { return _name; }
    const CourseModel& course() const { return _course; }
    bool loadFailed() const { return _loadFailed; }
    // Pieces this version does not know were dropped on loading.
    bool piecesDropped() const { return _piecesDropped; }
    // What the server holds under `_id` is not what is edited here (it could
    // not be read, or lost pieces), so a submit goes as a new course.
    bool submitsAsNew() const { return _loadFailed || _piecesDropped; }
    static constexpr const char* DROPPED_TITLE = "Warning";
    static constexpr const char* DROPPED_TEXT =
        "Some pieces of this course come from a newer version of the game and were removed. "
        "It will be submitted as a new course.";
    CourseDraft* draft() const { return _draft.get(); }
    nlohmann::json DumpState() const;

    // Called each frame by the screen's node.
    void Tick();

  private:
    void OpenEditor(const CourseModel& course);
    void OfferDraft();
    void ShowChecklist();
    bool DraftDirty() const;
    void WriteDraft();
    void Leave();
    void HandleAppEvent(bool leaving);
    void ShowLeavePrompt();

    int _id = -1;
    std::string _name;
    CourseModel _course;
    std::optional<Run> _winningRun;  // the successful test run of `_course`
    CourseModel _opened;             // what the screen opened with, to tell changes
    std::unique_ptr<CourseEditor> _editor;
    Ref<SubmitUI> _submitUI;
    bool _submitOnEnd = false;
    bool _submissionMode = false;
    bool _loadFailed = false;
    bool _piecesDropped = false;
    bool _leaving = false;

    std::unique_ptr<CourseDraft> _draft;
    uint64_t _draftVersion = 0;  // the editor's history version last written
    double _lastEditAt = 0;
    bool _editNoticed = false;  // an edit was announced since the last write
    Signal<>::Token _historyToken, _commitToken;
    std::vector<std::shared_ptr<void>> _appTokens;
    Ref<EditorScreenTicker> _ticker;  // ticks the screen and holds the back key
    // Cleared when the screen goes: popups and the back key may outlive it.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::function<void()> Guarded(std::function<void()> f) const;
    void DropTicker();
    void SceneEnds();
};

}  // namespace dg
