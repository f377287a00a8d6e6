/*
 * Runs a moderation queue from an overlay that is redrawn each pass. A pass asks for the front
 * course; when the queue is empty and neither finished nor failed, that request itself starts a
 * fetch, so drawing drives loading. Fetches, plays and posts all go through one lock, which lets a
 * single routine run at a time. Playing hands the course to an editor that reports back through
 * the delegate methods, and while it exists the overlay draws nothing. OnStart must come first,
 * since loading uses the provider made there.
 */
#include "online/report_manager.h"

#include "course/entities.h"
#include "online/server_calls.h"
#include "online/server_info.h"
#include "platform/overlay.h"
#include "platform/screen.h"

namespace dg {

void ReportManager::Label(const std::string& text) {
    // The overlay counts from the bottom; the tool's rows go down from the top.
    Overlay::Label(X, static_cast<float>(Screen::height()) - y, text);
    y += HEIGHT;
}

bool ReportManager::Button(const std::string& text) {
    // The rect starts at its lower edge, hence the extra HEIGHT: on a 720 high screen with y = 30
    // it spans 660 to 690.
    Overlay::Rect rect{X, static_cast<float>(Screen::height()) - y - HEIGHT, WIDTH, HEIGHT};
    y += HEIGHT;
    return Overlay::Button(rect, text);
}

void ReportManager::OnStart() {
    _courses.clear();
    _provider = std::make_shared<CourseProvider>(ServerCalls::REPORTED, 15);
    _provider->moderator = true;
}

void ReportManager::OnDestroy() {
    if (_editor) CourseEditor::Release(std::move(_editor));
}

void ReportManager::OnOverlay() {
    if (_editor) return;
    y = 0;
    Label("Reported");
    if (!_actionNotice.empty()) Label(_actionNotice);
    // Asked before _lock is tested, because this call may start the fetch that takes the lock.
    const CourseSummaryModel* current = GetCurrent();
    if (_lock) {
        Label("Loading..");
        return;
    }
    if (!current && _failed) {
        Label(_notice.empty() ? LOAD_FAILED_TEXT : _notice);
        if (Button("Retry")) Retry();
        return;
    }
    if (!_notice.empty()) Label(_notice);
    if (!current) {
        Label("No course to report");
        return;
    }
    Label("Name=" + current->course.name);
    Label("By=" + current->owner.username);
    if (_unreadableId == current->course.id) Label(UNREADABLE_TEXT);
    // An action pops the element `current` points to, so nothing from here on may read it again.
    if (Button("Play")) Play();
    if (Button("Validate")) Validate();
    if (Button("Delete")) Delete();
    if (Button("Delete player")) DeletePlayer();
}

const CourseSummaryModel* ReportManager::GetCurrent() {
    // Without this stop, an empty or failed fetch would be started again on each pass.
    if (_done || _failed) return nullptr;
    if (!_courses.empty()) return &_courses.front();
    RunRoutine(LoadCourses());
    return nullptr;
}

void ReportManager::RunRoutine(Routine routine) {
    // A routine asked for while another runs is dropped here, unstarted.
    if (_lock) return;
    StartRoutine(_RunRoutine(std::move(routine)));
}

Routine ReportManager::_RunRoutine(Routine routine) {
    _lock = true;
    co_await std::move(routine);
    _lock = false;
}

// Starts no fetch itself: with _failed down, the next GetCurrent does.
void ReportManager::Retry() {
    _failed = false;
    _notice.clear();
}

void ReportManager::Refused(const std::string& what, const std::string& reason) {
    // A 403 is the server saying the token is not a moderator's.
    _actionNotice = what + " refused: " + (reason.empty() ? LOAD_FAILED_TEXT : reason);
}

Routine ReportManager::LoadCourses() {
    // Without a token the server shows no reported course: that is no
    // empty queue, and it says so.
    if (ServerInfo::ModeratorToken().empty()) {
        _failed = true;
        _notice = NO_TOKEN_TEXT;
        co_return;
    }
    // Reviewed courses leave the query, so the first page is always next.
    _provider->Reset();
    co_await _provider->Execute();
    // A failed fetch waits for Retry instead of asking again every pass.
    if (!_provider->Result()) {
        _failed = true;
        _notice = _provider->refusal().empty()
                      ? LOAD_FAILED_TEXT
                      : std::string(TOKEN_REFUSED_TEXT) + ": " + _provider->refusal();
        co_return;
    }
    _notice.clear();
    // An empty page ends the queue. After a page of two courses, two actions empty the deque, the
    // next pass fetches again, and only a page with none sets _done.
    _done = _provider->Result()->courses.empty();
    for (const CourseSummaryModel& summary : _provider->Result()->courses)
        _courses.push_back(summary);
}

Routine ReportManager::RunCourse(int courseId) {
    auto fetch = ServerCalls::GetCourse(0, courseId);
    fetch->call.moderator = true;
    fetch->call.refusalsReturned = true;
    co_await fetch->Execute();
    if (!fetch->Result()) {
        // The refusal is filled by a 4xx answer only; a 5xx or a server out of reach has already
        // raised the panic.
        if (!fetch->call.refusal.empty()) Refused("Play", fetch->call.refusal);
        co_return;
    }
    std::optional<CourseModel> course = fetch->Result()->course.Load();
    // Reported courses are the likeliest to be hostile: one that does not
    // decode or validate is named on the interface, never played.
    if (!course || !Entities::entities || !course->Validate(*Entities::entities)) {
        // The course stays at the front, so it can still be validated or deleted unplayed.
        _unreadableId = courseId;
        co_return;
    }
    _editor = std::make_unique<CourseEditor>(this, *course, BackgroundModel{}, nullptr);
    _editor->ToPrePlay();
}

void ReportManager::Play() {
    if (const CourseSummaryModel* current = GetCurrent()) RunRoutine(RunCourse(current->course.id));
}

void ReportManager::DropCurrent() {
    if (!_courses.empty()) _courses.pop_front();
}

void ReportManager::RunAction(const char* what, Action action, int id) {
    // Tested before the post because RunRoutine drops a routine while locked, and DropCurrent
    // would then remove a course for which nothing was sent.
    if (!GetCurrent() || _lock) return;
    RunRoutine(_Action(what, action, id));
    DropCurrent();
}

// `what` is a copy held by the routine, as are `ok` and `call`, so the pointers given to the
// action stay valid while it waits.
Routine ReportManager::_Action(std::string what, Action action, int id) {
    ServerAPI::Call call;
    call.moderator = true;
    call.refusalsReturned = true;
    bool ok = false;
    co_await action(id, &ok, &call);
    if (ok)
        _actionNotice.clear();
    else if (!call.refusal.empty())
        Refused(what, call.refusal);
}

void ReportManager::Validate() {
    if (const CourseSummaryModel* current = GetCurrent())
        RunAction("Validate", &ServerCalls::UpdateCourseAsUnreportable, current->course.id);
}

void ReportManager::Delete() {
    if (const CourseSummaryModel* current = GetCurrent())
        RunAction("Delete", &ServerCalls::DeleteCourse, current->course.id);
}

void ReportManager::DeletePlayer() {
    // Sends the owner's id, where the other two actions send the course's.
    if (const CourseSummaryModel* current = GetCurrent())
        RunAction("Delete player", &ServerCalls::DeletePlayer, current->course.ownerId);
}

void ReportManager::HandleRetryAfterRun() {
    if (_editor) _editor->ToPrePlay();
}

void ReportManager::HandleUnplayableCourse() {
    // The front is still the course being played: Play does not pop it, and no button is drawn
    // while the editor is open.
    if (!_courses.empty()) _unreadableId = _courses.front().course.id;
    CloseEditor();
}

void ReportManager::CloseEditor() {
    if (_editor) CourseEditor::Release(std::move(_editor));
}

}  // namespace dg
