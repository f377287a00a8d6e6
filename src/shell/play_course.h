#pragma once
#include <vector>

#include "shell/authoring_host.h"
#include "shell/course_file_asset.h"

namespace dg {

// `driftgrid --play FILE... [--save]`: plays the course files one after
// another; with `save`, each opens in edit mode and goes back into its file
// on the way to the next. After the last one the program ends.
class PlayCourse : public AuthoringHost {
  public:
    bool save = false;
    std::vector<CourseFileAsset> courses;

    // Saves the course shown (with `save`) and shows the next one; after
    // the last, asks the program to end.
    void PlayNext();
    int index() const { return _idx; }

    void HandleStopDuringRun() override;
    void HandleContinueAfterRun() override;
    void HandleRetryAfterRun() override;
    bool SkipCelebration() override { return false; }
    void HandleSubmit() override { PlayNext(); }
    void HandleExit() override { PlayNext(); }
    bool EnableSubmitAndExit() override { return true; }
    bool EnableRating() override { return false; }
    bool ShowEditTutorial() override { return false; }
    // Only a course that is edited may stay without a start; a played one
    // is skipped.
    bool EnableEditing() override { return save; }
    void HandleUnplayableCourse() override;
    RunExit ContinueLeadsTo() override { return save ? RunExit::Editor : RunExit::Next; }

    nlohmann::json DumpState() const override;

  protected:
    void Begin() override { PlayCurrent(); }
    CourseFileAsset* CurrentFile() override;
    bool Saves() const override { return save; }

  private:
    void PlayCurrent();
    void BackToEditOrNext();

    int _idx = 0;
};

}  // namespace dg
