/*
 * Lists the player's own courses, fetched in one request, and leads to the editor for a new one.
 * Start, a username change and a retry go through LoadCourses, which takes _lock; _LoadCourses
 * then fills the rows, decides whether the create button shows and releases the lock.
 * HandleCreateClick takes the same lock, so no course is created while a load runs, and it keeps
 * the lock when it leaves for the editor.
 */
#include "online/personal_course_list_screen.h"

#include "online/course_row_view.h"
#include "online/online_routes.h"
#include "online/server_calls.h"
#include "platform/node.h"
#include "presentation/menu_background.h"
#include "presentation/popup_ui.h"
#include "services/assets.h"

namespace dg {

void PersonalCourseListScreen::Start(std::any) {
    CourseListUI* ui =
        Assets::assets ? Assets::CreateUI<CourseListUI>(Assets::assets->courseListUI) : nullptr;
    if (!ui) return;
    _ui = Ref<CourseListUI>(ui);
    ui->Setup(this);
    // The page size equals the most courses a player may own, so one request is enough. The
    // provider must exist before LoadCourses, which passes it on to the routine.
    _provider = std::make_shared<CourseProvider>(ServerCalls::OWNED_BY_CURRENT,
                                                 ServerCalls::MAX_COURSE_COUNT_PER_PLAYER);
    _provider->offlineAware = true;
    LoadCourses();
    MenuBackground::Show();
}

Routine PersonalCourseListScreen::End() {
    _alive.reset();
    if (CourseListUI* ui = _ui.get()) ui->node().Destroy();
    _ui.reset();
    co_return;
}

void PersonalCourseListScreen::HandleBackClick() {
    OnlineRoutes::ToOnlineMenu();
}

void PersonalCourseListScreen::ShowLimitPopup() {
    PopupModel model;
    model.titleText = LIMIT_TITLE;
    model.descriptionText = LIMIT_TEXT;
    model.hasLeftButton = false;
    model.rightButtonText = "Ok";
    PopupUI::Show(model);
}

void PersonalCourseListScreen::HandleCreateClick() {
    CourseListUI* ui = _ui.get();
    // Before the list has loaded the count is unknown; the server still
    // refuses a 16th course with its own message. Offline, a course can
    // still be made: the editor keeps it as a draft until it is sent.
    if (!ui || !(_loaded || _offline) || _lock->GetLock()) return;
    // With 14 rows a new course is still allowed; with 15 the popup shows and the lock is given
    // back, because the screen stays open.
    if (static_cast<int>(ui->Rows().size()) >= ServerCalls::MAX_COURSE_COUNT_PER_PLAYER) {
        ShowLimitPopup();
        _lock->Release();
        return;
    }
    // OpenEditor does nothing when no opener is installed; without this test the lock would then
    // stay held and block every later load.
    if (!OnlineRoutes::openEditor) {
        _lock->Release();
        return;
    }
    // The transition is under way; this screen ends with it.
    OnlineRoutes::OpenEditor(std::any{});
}

void PersonalCourseListScreen::HandleUsernameChange() {
    _provider->Reset();
    if (CourseListUI* ui = _ui.get()) ui->ClearCourses();
    LoadCourses();
}

void PersonalCourseListScreen::HandleRetryClick() {
    if (CourseListUI* ui = _ui.get()) ui->StartRoutine(ui->RefreshUsername());
    _provider->Reset();
    LoadCourses();
}

void PersonalCourseListScreen::LoadCourses() {
    CourseListUI* ui = _ui.get();
    if (!ui || _lock->GetLock()) return;
    ui->StartRoutine(_LoadCourses(_provider));
}

Routine PersonalCourseListScreen::_LoadCourses(std::shared_ptr<CourseProvider> provider) {
    CourseListUI* ui = _ui.get();
    ui->ShowOffline(false);
    ui->courseListSpinner->SetActive(true);
    // Hidden during the load and shown again on success or when offline; after another kind of
    // failure it stays hidden.
    ui->createGO->SetActive(false);
    co_await provider->Execute();
    _offline = false;
    if (provider->Result()) {
        for (const CourseSummaryModel& summary : provider->Result()->courses)
            ui->AddCourse(std::make_shared<PersonalCourseRowViewDelegate>(summary, _lock, _alive));
        _loaded = true;
        ui->createGO->SetActive(true);
    } else if (provider->offline()) {
        _offline = true;
        ui->ShowOffline(true);
        ui->createGO->SetActive(true);
    }
    _lock->Release();
    ui->courseListSpinner->SetActive(false);
}

}  // namespace dg
