/*
 * Walks through a list of course files, with one open in the editor at a time. Submit, exit and an
 * unplayable course lead to PlayNext, and so does the end of a run unless `save` sends it back to
 * edit mode. Stepping past the last file requests the quit.
 */
#include "shell/play_course.h"

#include "platform/app_events.h"
#include "platform/log.h"

namespace dg {

CourseFileAsset* PlayCourse::CurrentFile() {
    // An index past the end is the normal sign that the list is done, also for an empty list.
    return _idx >= 0 && _idx < static_cast<int>(courses.size()) ? &courses[_idx] : nullptr;
}

void PlayCourse::PlayCurrent() {
    CloseEditor();
    CourseFileAsset* file = CurrentFile();
    if (!file) {
        // Past the last course: the list is done, and so is the program.
        AppEvents::quitRequested = true;
        return;
    }
    Log::Info(file->asset.name);
    OpenEditor(*file, save);
}

void PlayCourse::PlayNext() {
    // Saving comes before the step, because CurrentFile follows `_idx` and would name the next
    // course afterwards.
    if (save) SaveIfChanged();
    ++_idx;
    PlayCurrent();
}

void PlayCourse::BackToEditOrNext() {
    if (save && _editor)
        _editor->ToEditMode();
    else
        PlayNext();
}

void PlayCourse::HandleStopDuringRun() {
    BackToEditOrNext();
}

void PlayCourse::HandleContinueAfterRun() {
    BackToEditOrNext();
}

void PlayCourse::HandleRetryAfterRun() {
    if (_editor) _editor->ToPrePlay();
}

void PlayCourse::HandleUnplayableCourse() {
    if (const CourseFileAsset* file = CurrentFile())
        Log::Warning(file->path() + ": the course has no start; on to the next");
    PlayNext();
}

nlohmann::json PlayCourse::DumpState() const {
    nlohmann::json j = AuthoringHost::DumpState();
    j["mode"] = save ? "play-save" : "play";
    j["index"] = _idx;
    j["count"] = courses.size();
    return j;
}

}  // namespace dg
