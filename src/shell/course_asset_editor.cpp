/*
 * Opens the given course file in the editor, or only logs an error without one; stopping or
 * continuing after a run returns to edit mode, while a retry returns to pre-play.
 */
#include "shell/course_asset_editor.h"

#include "platform/log.h"

namespace dg {

void CourseAssetEditor::Begin() {
    if (!asset) {
        Log::Error("Define asset");
        return;
    }
    OpenEditor(*asset, true);
}

void CourseAssetEditor::HandleStopDuringRun() {
    if (_editor) _editor->ToEditMode();
}

void CourseAssetEditor::HandleContinueAfterRun() {
    if (_editor) _editor->ToEditMode();
}

void CourseAssetEditor::HandleRetryAfterRun() {
    if (_editor) _editor->ToPrePlay();
}

nlohmann::json CourseAssetEditor::DumpState() const {
    nlohmann::json j = AuthoringHost::DumpState();
    j["mode"] = "edit";
    return j;
}

}  // namespace dg
