#include "online/online_routes.h"

#include "course/base64.h"
#include "course/run_file.h"
#include "online/course_editor_screen.h"
#include "online/personal_course_list_screen.h"
#include "online/server_calls.h"

namespace dg {

namespace {

Routine Submit(CourseEditorScreen::Submission& submission) {
    // A course that could not be read is sent as a new one, so that it
    // never overwrites the server's copy it replaced.
    int id = submission.id;
    auto* screen =
        Screens::manager ? dynamic_cast<CourseEditorScreen*>(Screens::manager->current()) : nullptr;
    if (screen && screen->submitsAsNew()) id = -1;
    bool ok = false;
    const std::string run =
        submission.winningRun ? Base64Encode(EncodeRun(*submission.winningRun)) : std::string();
    co_await ServerCalls::SubmitCourse(id, submission.name, submission.course, &ok, run,
                                       &submission.offline);
    // Only a confirmed submit lets the editor drop its draft.
    submission.accepted = ok;
}

}  // namespace

void OnlineRoutes::Install(std::function<void()> onlineMenu) {
    openOnlineMenu = std::move(onlineMenu);
    openEditor = [](std::any data) {
        // The editor screen takes the course record; a summary carries one.
        if (const auto* summary = std::any_cast<CourseSummaryModel>(&data))
            Screens::TransitionTo<CourseEditorScreen>(summary->course);
        else
            Screens::TransitionTo<CourseEditorScreen>();
    };
    CourseEditorScreen::submitCourse = [](CourseEditorScreen::Submission& s) { return Submit(s); };
    CourseEditorScreen::leave = [] { Screens::TransitionTo<PersonalCourseListScreen>(); };
}

}  // namespace dg
