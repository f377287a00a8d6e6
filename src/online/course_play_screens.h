#pragma once
#include <any>
#include <memory>
#include <string>

#include "editor/course_editor.h"
#include "editor/ghost_race.h"
#include "online/leaderboard_models.h"
#include "online/models.h"
#include "online/online_ghosts.h"
#include "online/online_summary_board.h"
#include "platform/ref.h"
#include "screens/screen_controller.h"

namespace dg {

// The two screens that play a course from the server: someone's course
// (rated, and a run is recorded) and one of the player's own.
class PlayerCoursePlayScreen : public ScreenController, public ICourseEditorDelegate {
  public:
    ~PlayerCoursePlayScreen() override;
    static constexpr const char* LOAD_ERROR_TITLE = "Error";
    static constexpr const char* LOAD_ERROR_TEXT =
        "We couldn't load the course, it might be from an out dated version of the game";

    void Start(std::any data) override;
    virtual void Exit() = 0;

    void HandleStopDuringRun() override { Exit(); }
    void HandleContinueAfterRun() override { Exit(); }
    void HandleRetryAfterRun() override;
    bool SkipCelebration() override { return false; }
    RunExit ContinueLeadsTo() override { return RunExit::List; }
    void HandleSubmit() override {}
    void HandleExit() override {}
    bool EnableSubmitAndExit() override { return false; }
    bool ShowEditTutorial() override { return false; }
    bool EnableEditing() override { return false; }
    void HandleUnplayableCourse() override { ShowLoadError(); }

    CourseEditor* editor() const { return _editor.get(); }
    bool loadFailed() const { return _loadFailed; }

  protected:
    virtual void OnStarted() {}
    // The editor is made: to the pre-play state (hosts add their ghosts).
    virtual void OnEditorReady() { _editor->ToPrePlay(); }
    void ShowLoadError();
    void DisposeEditor();

    std::unique_ptr<CourseEditor> _editor;
    // Told when the scene goes while this screen runs (the app closes), so
    // the editor lets its world go while that is still whole.
    Ref<Behaviour> _sceneWatch;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    // The summary this screen was given; none when the data was not one.
    std::optional<CourseSummaryModel> _summary;
    bool _loadFailed = false;
    bool _errorShown = false;
};

// What "Race the best" opens a course with: its summary and the top run.
struct OnlineRaceArgs {
    CourseSummaryModel summary;
    RivalRun rival;
};

class OnlineCoursePlayScreen : public PlayerCoursePlayScreen {
  public:
    // A CourseSummaryModel, or OnlineRaceArgs to race a leaderboard run.
    void Start(std::any data) override;
    void Exit() override;
    void HandleRetryAfterRun() override;
    Routine End() override;
    bool EnableRating() override { return true; }
    std::string TypeName() const override { return "OnlineCoursePlayScreen"; }

    int courseId() const { return _courseId; }
    // What the server made of the run sent when the player left (none when
    // no run was sent or the server keeps no boards).
    const std::optional<RunVerdictModel>& verdict() const { return _verdict; }
    GhostRace* ghostRace() const { return _race.get(); }
    OnlineSummaryBoard* summaryBoard() const { return _board.get(); }

  protected:
    void OnStarted() override;
    void OnEditorReady() override;

  private:
    // To the pre-play state with this course's ghosts and the card that
    // names them.
    void PrepareRun();
    bool KeepWin(const Run& won);

    Ref<GhostRace> _race;
    Ref<OnlineSummaryBoard> _board;
    std::optional<RivalRun> _rival;
    int _courseId = -1;
    bool _clearedBefore = false;
    std::optional<RunVerdictModel> _verdict;
};

class PersonalCoursePlayScreen : public PlayerCoursePlayScreen {
  public:
    void Exit() override;
    Routine End() override;
    bool EnableRating() override { return false; }
    std::string TypeName() const override { return "PersonalCoursePlayScreen"; }
};

}  // namespace dg
