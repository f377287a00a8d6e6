#pragma once
#include <memory>

#include "shell/authoring_host.h"
#include "shell/course_file_asset.h"

namespace dg {

// `driftgrid --edit FILE`: edits one course file, saved into it on quit
// (and on Ctrl+S) in the form it was read in.
class CourseAssetEditor : public AuthoringHost {
  public:
    // The course file to edit; without one the host only reports it.
    std::unique_ptr<CourseFileAsset> asset;
    bool saveOnExit = true;

    void HandleStopDuringRun() override;
    void HandleContinueAfterRun() override;
    void HandleRetryAfterRun() override;
    bool SkipCelebration() override { return false; }
    RunExit ContinueLeadsTo() override { return RunExit::Editor; }
    void HandleSubmit() override {}
    void HandleExit() override {}
    bool EnableSubmitAndExit() override { return false; }
    bool EnableRating() override { return false; }
    bool ShowEditTutorial() override { return false; }

    nlohmann::json DumpState() const override;

  protected:
    void Begin() override;
    CourseFileAsset* CurrentFile() override { return asset.get(); }
    bool Saves() const override { return saveOnExit; }
};

}  // namespace dg
