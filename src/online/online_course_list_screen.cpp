/*
 * Runs the online list from the server's queries to the course rows. Start builds the UI, then
 * InitialSetup asks for the queries and loads the first page of the first one; later pages come
 * through LoadCourses. Both pass the shared lock, and the flow they start releases it when it
 * ends, while ResetProvider releases it for a load it stops. _offline and _failed hold back
 * further pages: a new choice clears _failed, but _offline stays until InitialSetup runs again.
 */
#include "online/online_course_list_screen.h"

#include "course/share_code.h"
#include "online/course_row_view.h"
#include "online/leaderboard_panel.h"
#include "online/online_routes.h"
#include "online/pending_runs.h"
#include "online/server_calls.h"
#include "platform/node.h"
#include "platform/ui/input_field.h"
#include "presentation/menu_background.h"
#include "services/assets.h"

namespace dg {

void OnlineCourseListScreen::Start(std::any) {
    CourseListUI* ui =
        Assets::assets ? Assets::CreateUI<CourseListUI>(Assets::assets->courseListUI) : nullptr;
    if (!ui) return;
    _ui = Ref<CourseListUI>(ui);
    ui->Setup(this);
    _board = Ref<LeaderboardPanel>(LeaderboardPanel::Create(ui->node()));
    InitialSetup();
    MenuBackground::Show();
}

Routine OnlineCourseListScreen::End() {
    _alive.reset();  // flows still running leave this screen alone now
    if (CourseListUI* ui = _ui.get()) ui->node().Destroy();
    _ui.reset();
    co_return;
}

void OnlineCourseListScreen::HandleBackClick() {
    // Back closes an open board first, as it would a popup.
    if (LeaderboardPanel* board = _board.get(); board && board->open()) {
        board->Close();
        return;
    }
    OnlineRoutes::ToOnlineMenu();
}

void OnlineCourseListScreen::OpenBoard(OnlineCourseRowViewDelegate& row) {
    LeaderboardPanel* board = _board.get();
    if (!board) return;
    // Held weakly, so the open board does not keep a row alive; once the row is gone, playing from
    // the board does nothing.
    std::weak_ptr<BaseCourseRowViewDelegate> weak = row.shared_from_this();
    board->Open(row.summary.course.id, row.summary.course.name, [weak] {
        if (auto r = weak.lock()) r->HandlePlayClick();
    });
}

void OnlineCourseListScreen::InitialSetup() {
    CourseListUI* ui = _ui.get();
    if (!ui || _lock->GetLock()) return;
    ui->StartRoutine(_InitialSetup());
}

Routine OnlineCourseListScreen::_InitialSetup() {
    CourseListUI* ui = _ui.get();
    _offline = false;
    _failed = false;
    ui->ShowOffline(false);
    ui->courseListSpinner->SetActive(true);
    ui->optionContainer->SetActive(false);
    auto queries = ServerCalls::GetQueryTypes();
    // No server is a state of this page, not an error: it says so and
    // offers a retry instead of a spinner that never ends.
    queries->SetOfflineAware(true);
    co_await queries->Execute();
    // An empty list counts as a failure too, since front() below needs at least one query.
    if (!queries->Result() || queries->Result()->queryTypes.empty()) {
        _offline = queries->offline();
        if (_offline)
            ShowFailure("", queries->call.slow);
        else
            ShowFailure(queries->Result() ? NO_QUERIES_TEXT : FAILED_TEXT, false);
        _lock->Release();
        co_return;
    }
    // The server answers: runs played while it could not be reached go now.
    PendingRuns::SendInBackground();
    _queryTypes = queries->Result()->queryTypes;
    ui->SetupDropdown(_queryTypes.front(), _queryTypes);
    ResetProvider(_queryTypes.front());
    // Its own routine, so that choosing another query can stop it.
    _load = ui->StartRoutine(_LoadCourses(_provider));
    co_await WaitFor(_load);
    ui->courseListSpinner->SetActive(false);
    // _LoadCourses sets these flags when the first page fails, and ShowFailure has then hidden the
    // options already.
    if (!_offline && !_failed) ui->optionContainer->SetActive(true);
}

// Picks the message by _offline, which callers must set first; `text` shows only when _offline is
// false, so an offline caller may pass an empty one.
void OnlineCourseListScreen::ShowFailure(const std::string& text, bool slow) {
    CourseListUI* ui = _ui.get();
    if (!ui) return;
    ui->optionContainer->SetActive(false);
    if (_offline && slow)
        ui->ShowProblem("The server is slow to answer", "Try again in a moment.");
    else if (_offline)
        ui->ShowOffline(true);
    else
        ui->ShowProblem(FAILED_TITLE, text);
}

void OnlineCourseListScreen::HandleRetryClick() {
    if (CourseListUI* ui = _ui.get()) ui->StartRoutine(ui->RefreshUsername());
    InitialSetup();
}

void OnlineCourseListScreen::HandleShareCode(const std::string& code) {
    CourseListUI* ui = _ui.get();
    std::optional<int> id = ShareCode::Decode(code);
    if (!id) {
        if (ui) ui->codeField->SetText("");
        return;
    }
    OpenOnlineCourse(_lock, _alive, *id);
}

void OnlineCourseListScreen::ResetProvider(const std::string& option) {
    // A page of the replaced query still in flight is dropped, transfer and all.
    if (_load.IsRunning()) {
        _load.Stop();
        // A stopped load never reaches its own Release, and without this one the next LoadCourses
        // would be turned away.
        _lock->Release();
    }
    _failed = false;
    _option = option;
    _provider = std::make_shared<CourseProvider>(option, COURSE_PER_REQUEST);
    _provider->offlineAware = true;
    _noMoreCourses = false;
    if (CourseListUI* ui = _ui.get()) {
        ui->ClearCourses();
        ui->congratulationGO->SetActive(false);
    }
}

void OnlineCourseListScreen::HandleSelectOption(const std::string& option) {
    ResetProvider(option);
    LoadCourses();
}

void OnlineCourseListScreen::HandleUsernameChange() {
    // The same query starts over with a new provider and an empty list.
    ResetProvider(_option);
    LoadCourses();
}

void OnlineCourseListScreen::LoadCourses() {
    CourseListUI* ui = _ui.get();
    if (!ui || _offline || _failed || !_provider || _lock->GetLock()) return;
    _load = ui->StartRoutine(_LoadCourses(_provider));
}

// Adds one page to the list. The provider is passed by value, so this routine keeps its own alive
// even after ResetProvider puts another in _provider.
Routine OnlineCourseListScreen::_LoadCourses(std::shared_ptr<CourseProvider> provider) {
    CourseListUI* ui = _ui.get();
    // The cap is checked before a page, not within it: with full pages of 15, a count of 75 still
    // loads and ends at 90, where loading stops.
    if (!_noMoreCourses && ui->CourseCount() <= MAX_COURSE_COUNT) {
        while (provider->Processing) co_await NextFrame();
        co_await provider->Execute();
        if (!provider->Result()) {
            // Refused, panicked or offline: the page waits for Retry or the
            // player's next choice instead of being asked for every frame.
            _offline = provider->offline();
            _failed = !_offline;
            ShowFailure(FAILED_TEXT, false);
        } else {
            for (const CourseSummaryModel& summary : provider->Result()->courses) {
                auto row = std::make_shared<OnlineCourseRowViewDelegate>(summary, _lock, _alive);
                row->openBoard = [this](OnlineCourseRowViewDelegate& r) { OpenBoard(r); };
                ui->AddCourse(row);
            }
            // Only an empty page marks the end, so a short last page of 7 is followed by one more
            // request.
            _noMoreCourses = provider->Result()->courses.empty();
            ui->congratulationGO->SetActive(ui->CourseCount() == 0);
            // The lock is still held during this pause, so scrolling cannot ask for the next page
            // until it is over.
            co_await Seconds(0.5);
        }
    }
    _lock->Release();
}

}  // namespace dg
