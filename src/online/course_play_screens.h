#pragma once
#include <any>
#include <memory>
#include <string>

#include "editor/course_editor.h"
#include "online/leaderboard_models.h"
#include "online/models.h"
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

class OnlineCoursePlayScreen : public PlayerCoursePlayScreen {
  public:
    void Exit() override;
    Routine End() override;
    bool EnableRating() override { return true; }
    std::string TypeName() const override { return "OnlineCoursePlayScreen"; }

    int courseId() const { return _courseId; }
    // What the server made of the run sent when the player left (none when
    // no run was sent or the server keeps no boards).
    const std::optional<RunVerdictModel>& verdict() const { return _verdict; }

  protected:
    void OnStarted() override;

  private:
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
