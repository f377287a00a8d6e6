#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/course_editor.h"
#include "editor/ghost_race.h"
#include "platform/routine.h"
#include "screens/screen_controller.h"

namespace dg {

class CourseAsset;
struct CourseTile;

// What a story screen plays: the course to build, or none when the asset
// is missing or does not validate.
struct StoryCourseLoad {
    const CourseModel* model = nullptr;  // the asset's own decoded course
    BackgroundModel background;
};
// Decodes and validates a story course asset.
StoryCourseLoad LoadStoryCourse(CourseAsset* asset);
// The popup for a course that cannot be played; its Ok returns to the map.
void ShowStoryLoadError();

// The answers both story course screens give: play only, no submission,
// no rating, no editing.
class PlayOnlyHost : public ICourseEditorDelegate {
  public:
    void HandleSubmit() override {}
    void HandleExit() override {}
    bool EnableSubmitAndExit() override { return false; }
    bool EnableRating() override { return false; }
    bool ShowEditTutorial() override { return false; }
    bool EnableEditing() override { return false; }
};

// Plays one story course inside a course editor, and records on leaving
// whether it was cleared during the visit.
class StoryCourseScreen : public ScreenController, public PlayOnlyHost {
  public:
    // Development: when set, every story screen hands its editor to this
    // as soon as the course is ready, to drive it (a stored winning run).
    static inline std::function<void(CourseEditor&, const std::string& courseId)> autoPlay;

    void Start(std::any data) override;
    Routine End() override;
    std::string TypeName() const override { return "StoryCourseScreen"; }

    void Exit();

    void HandleStopDuringRun() override { Exit(); }
    void HandleContinueAfterRun() override;
    void HandleRetryAfterRun() override;
    bool SkipCelebration() override { return false; }
    RunExit ContinueLeadsTo() override { return RunExit::Map; }
    void HandleUnplayableCourse() override;

    const std::string& courseId() const { return _courseId; }
    CourseEditor* editor() const { return _editor.get(); }
    bool loadFailed() const { return _loadFailed; }

    GhostRace* ghostRace() const { return _race.get(); }

  private:
    void KeepBestTime();
    // To the pre-play state with the ghosts of this course, their band order
    // and the card that names them.
    void PrepareRun();
    // A won run: its medal, and the best run when it is one.
    bool KeepWin(const Run& won);

    std::string _courseId;
    std::unique_ptr<CourseEditor> _editor;
    Ref<GhostRace> _race;
    bool _loadFailed = false;
    bool _leaving = false;
};

// Plays the final course: its sections one after another, each built
// behind the cover; clearing the last one clears the final course.
class FinalStoryCourseScreen : public ScreenController, public PlayOnlyHost {
  public:
    void Start(std::any data) override;
    Routine End() override;
    std::string TypeName() const override { return "FinalStoryCourseScreen"; }

    // The final course's sections; the final tile's own course when the
    // table has none.
    static std::vector<CourseAsset*> Sections();

    void RunCurrent();
    void FadeAndRunCurrent();

    void HandleStopDuringRun() override;
    void HandleContinueAfterRun() override;
    void HandleRetryAfterRun() override;
    bool SkipCelebration() override { return true; }
    void HandleUnplayableCourse() override;

    CourseEditor* editor() const { return _editor.get(); }
    int index() const { return _idx; }
    bool loadFailed() const { return _loadFailed; }

  private:
    dg::Routine _FadeAndRunCurrent(std::shared_ptr<bool> alive);
    void Leave();

    std::unique_ptr<CourseEditor> _editor;
    int _idx = 0;
    bool _loadFailed = false;
    bool _leaving = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace dg
