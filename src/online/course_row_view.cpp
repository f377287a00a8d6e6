/*
 * Builds the card for one course in a list and carries out what its buttons ask for. The template
 * lays out every label and button, Setup fills them from a delegate and wires the clicks to it,
 * and the delegate starts a routine to open, delete or report the course. Opening and deleting
 * share one lock, held until their flow ends, so only one runs at a time. These flows outlast the
 * click, so they check that the screen is still alive before they touch it. A row must be set up
 * before it is shown or hidden.
 */
#include "online/course_row_view.h"

#include <algorithm>
#include <cmath>

#include "course/share_code.h"
#include "online/course_play_screens.h"
#include "online/online_routes.h"
#include "online/player_store.h"
#include "online/server_calls.h"
#include "platform/node.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/popup_ui.h"
#include "presentation/press_button.h"
#include "presentation/report_button.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/value_animator.h"
#include "presentation/widget_style.h"
#include "screens/overlay_ui.h"
#include "screens/screens.h"
#include "services/colors.h"
#include "services/context.h"
#include "services/parallel.h"

namespace dg {

namespace {

constexpr Color WHITE = Color::Hex(0xFFFFFF);
constexpr Vec2 BUTTON_SIZE{88, 84};
// The buttons sit in the card's lower right corner, under the full-width
// name, so that a long name and the counts never run under them.
constexpr float BUTTON_Y = 56;

// The label starts empty and never wraps, so a long text stays on its one line instead of growing
// down into the next.
Label* Text(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
            float fontSize, bool bold, Color color, Alignment alignment = Alignment::MiddleLeft) {
    RectTransform* rt = UI::CreateRect(parent, name, anchor, position, size);
    Label* label = rt->node().AddBehaviour<Label>("", fontSize, bold);
    label->alignment = alignment;
    label->color = color;
    label->wrap = false;
    return label;
}

// Anchored to the card's right edge, so x is negative. The template steps x by 100, which leaves
// 12 between buttons 88 wide.
PressButton* RowButton(Node& parent, const std::string& name, const std::string& icon, float x,
                       Color color) {
    ButtonStyle style;
    style.size = BUTTON_SIZE;
    style.icon = icon;
    style.iconSize = 52;
    style.color = color;
    style.depthFactor = 2;
    return CreatePressButton(parent, name, {1, 0}, {x, BUTTON_Y}, style);
}

// A small picture anchored at the card's lower-left or upper-left corner.
Image* Icon(Node& parent, const std::string& name, const std::string& sprite, Vec2 anchor,
            Vec2 position, Color color) {
    RectTransform* rt = UI::CreateRect(parent, name, anchor, position, {34, 34});
    Image* image = rt->node().AddBehaviour<Image>(sprite, color);
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

// The summary of a course fetched with the current player's run, or none.
Routine FetchSummary(int courseId, std::optional<CourseSummaryModel>& out) {
    // out refers to a variable in the waiting caller's frame. Without a player it is left as it
    // was, so callers start with an empty one and read empty as failure.
    auto player = PlayerStore::Get();
    co_await player->Execute();
    if (!player->Result()) co_return;
    auto course = ServerCalls::GetCourse(player->Result()->id, courseId);
    co_await course->Execute();
    out = course->Result();
}

// Strictly in turn: the request starts only once the cover is done, unlike the online case in
// OpenFlow, which runs both together.
Routine CoverThenFetch(int courseId, std::optional<CourseSummaryModel>& out) {
    co_await OverlayUI::Cover();
    co_await FetchSummary(courseId, out);
}

enum class Target { OnlinePlay, PersonalPlay, Edit };

// Play and edit: fetch the course again (lists carry no data), then go to
// its screen, unless the list was left meanwhile or the fetch failed (the
// panic popup then takes the player to the main menu).
Routine OpenFlow(std::shared_ptr<Lock> lock, ScreenAlive alive, int courseId, Target target) {
    // Lives in this coroutine's frame, so the fetches awaited below can write to it by reference.
    std::optional<CourseSummaryModel> summary;
    if (target == Target::OnlinePlay)
        co_await IEnumeratorUtility::Parallel(Context::ctx, OverlayUI::Cover(),
                                              FetchSummary(courseId, summary));
    else if (target == Target::PersonalPlay)
        co_await CoverThenFetch(courseId, summary);
    else
        co_await FetchSummary(courseId, summary);
    // The fetch may end after the list has been left. The summary is then dropped, because a
    // transition now would pull the player out of another screen.
    if (summary && !alive.expired()) {
        if (target == Target::OnlinePlay)
            Screens::TransitionTo<OnlineCoursePlayScreen>(*summary);
        else if (target == Target::PersonalPlay)
            Screens::TransitionTo<PersonalCoursePlayScreen>(*summary);
        else
            OnlineRoutes::OpenEditor(*summary);
    } else if (!summary && !alive.expired() && !ServerAPI::panicPopupShown()) {
        // No panic either: uncover the list again.
        co_await OverlayUI::Hide();
    }
    // Reached on every path, whether the course opened, the fetch failed or the list was left, so
    // the rows can be used again.
    lock->Release();
}

void StartOpenFlow(const std::shared_ptr<Lock>& lock, const ScreenAlive& alive, int courseId,
                   Target target) {
    // A true result means the lock was already taken, so this click is ignored and the lock is
    // left to its holder.
    if (lock->GetLock()) return;
    RoutineHandle handle = Context::StartRoutine(OpenFlow(lock, alive, courseId, target));
    // With no routine running, nothing else would release the lock.
    if (!handle) lock->Release();
}

// Sends the run until the server has the latest report flag. Clicks made during a send only change
// the summary. If report goes from true to false meanwhile, the copy differs and a second send
// follows; if it goes to false and back to true, the copy matches and the loop ends. The row is
// held by shared pointer, which also keeps the flag behind sending valid.
Routine ReportSends(std::shared_ptr<BaseCourseRowViewDelegate> row, bool* sending) {
    for (;;) {
        const CourseRunModel run = row->summary.run;
        co_await ServerCalls::SubmitRun(row->summary.course.id, run.like, run.dislike, run.report,
                                        run.cleared);
        if (row->summary.run.report == run.report) break;
    }
    *sending = false;
}

// Hides the row only if the server confirmed the deletion, so after a failure the card stays in
// the list. The lock is released either way.
Routine DeleteFlow(std::shared_ptr<Lock> lock, ScreenAlive alive, int courseId,
                   Ref<CourseRowView> row) {
    bool ok = false;
    co_await ServerCalls::DeleteCourse(courseId, &ok);
    // The row may have gone with its list meanwhile.
    if (ok && !alive.expired())
        if (CourseRowView* view = row.get(); view && !view->dead()) view->Hide(true);
    lock->Release();
}

}  // namespace

double BaseCourseRowViewDelegate::GetClearRatio() {
    // A course nobody has played gives 0 rather than a division by zero. The cast keeps the
    // fraction: 3 clears in 12 runs give 0.25.
    if (summary.runCount <= 0) return 0;
    return static_cast<double>(summary.clearedCount) / summary.runCount;
}

// Flips the flag and the button at once, without waiting for the server. If a send is already
// running, its loop notices the change, so no second routine is started.
void BaseCourseRowViewDelegate::HandleReportClick() {
    summary.run.report = !summary.run.report;
    if (view && view->reportButton) view->reportButton->SetAsReported(summary.run.report);
    if (_sending || !view) return;
    // Set before the routine starts, so that one finishing at once still leaves the flag false.
    _sending = true;
    // The routine shares ownership of the delegate, because it reads the summary and clears
    // _sending after each wait.
    auto self = std::static_pointer_cast<BaseCourseRowViewDelegate>(shared_from_this());
    view->StartRoutine(ReportSends(self, &_sending));
}

// Takes only an id, so a course can be opened through the same locked flow without a row.
void OpenOnlineCourse(const std::shared_ptr<Lock>& lock, const ScreenAlive& alive, int courseId) {
    StartOpenFlow(lock, alive, courseId, Target::OnlinePlay);
}

void OnlineCourseRowViewDelegate::HandlePlayClick() {
    OpenOnlineCourse(_lock, _alive, summary.course.id);
}

void PersonalCourseRowViewDelegate::HandlePlayClick() {
    StartOpenFlow(_lock, _alive, summary.course.id, Target::PersonalPlay);
}

void PersonalCourseRowViewDelegate::HandleEditClick() {
    StartOpenFlow(_lock, _alive, summary.course.id, Target::Edit);
}

void PersonalCourseRowViewDelegate::HandleDeleteClick() {
    // The lock is held from here while the popup is open, until No is pressed or DeleteFlow ends,
    // so no other course can be opened or deleted meanwhile.
    if (_lock->GetLock()) return;
    PopupModel model;
    model.titleText = "Delete course";
    model.descriptionText = "Are you sure you want to delete this course?";
    model.hasLeftButton = true;
    model.leftButtonText = "No";
    model.rightButtonText = "Yes";
    // The popup's actions capture copies, not this, so they stay valid if the list and its
    // delegates go while the popup is open.
    std::shared_ptr<Lock> lock = _lock;
    model.leftButtonAction = [lock] { lock->Release(); };
    Ref<CourseRowView> row(view);
    ScreenAlive alive = _alive;
    int id = summary.course.id;
    model.rightButtonAction = [lock, alive, id, row] {
        if (!Context::StartRoutine(DeleteFlow(lock, alive, id, row))) lock->Release();
    };
    // A popup that was not shown has no buttons to release the lock.
    if (!PopupUI::Show(model)) lock->Release();
}

// Keeps a small rate from reading as zero: 0.004 gives "< 1% clear rate", while exactly 0 gives
// "0% clear rate". Others are rounded, so 0.256 gives 26% and 0.996 gives 100%.
std::string CourseRowView::ClearRateText(double ratio) {
    double p = std::clamp(ratio, 0.0, 1.0) * 100;
    std::string number = p > 0 && p < 1 ? "< 1" : std::to_string(static_cast<int>(std::lround(p)));
    return number + "% clear rate";
}

void CourseRowView::Setup(std::shared_ptr<ICourseRowViewDelegate> d) {
    // The row keeps the delegate alive, which is why the click handlers below can hold a plain
    // pointer to it. Call Setup once per row, since each call adds its listeners to those already
    // there.
    _delegate = std::move(d);
    ICourseRowViewDelegate* del = _delegate.get();
    nameText->text = del->GetName();
    completeTick->SetActive(del->IsCompleted());
    if (verifiedMark) verifiedMark->SetActive(del->IsVerified());
    // The delegate interface is not asked for a course id here, so only delegates built on the
    // base class, which carry the summary, get a share code.
    if (auto* base = dynamic_cast<BaseCourseRowViewDelegate*>(del); base && codeText)
        codeText->text = ShareCode::Encode(base->summary.course.id);
    clearRateText->text = ClearRateText(del->GetClearRatio());
    runText->text = std::to_string(del->GetRunCount());
    likeText->text = std::to_string(del->GetLikeCount());
    dislikeText->text = std::to_string(del->GetDislikeCount());
    // Default colours serve when the shared set is not there. The local has to outlive the
    // reference chosen on the next line.
    Colors fallback;
    const Colors& colors = Colors::colors ? *Colors::colors : fallback;
    likeGraphic->color = del->CurrentLikes() ? colors.like : Style::INK_SOFT;
    dislikeGraphic->color = del->CurrentDislikes() ? colors.dislike : Style::INK_SOFT;
    usernameText->text = "by " + del->GetUsername();
    reportButton->SetAsReported(del->CurrentReported());
    editButton->onClick.Add([del] { del->HandleEditClick(); });
    playButton->onClick.Add([del] { del->HandlePlayClick(); });
    deleteButton->onClick.Add([del] { del->HandleDeleteClick(); });
    reportButton->AddClick([del] { del->HandleReportClick(); });
    boardButton->onClick.Add([del] { del->HandleBoardClick(); });
    // Every row is built with all the buttons, and the delegate decides which are seen. Edit and
    // report share one place, delete and board another, so at most one of each pair should be
    // enabled.
    editButton->node().SetActive(del->EnableEdit());
    reportButton->node().SetActive(del->EnableReport());
    deleteButton->node().SetActive(del->EnableDelete());
    boardButton->node().SetActive(del->EnableBoard());
    _sizeAnimator = ValueAnimator::Create(node());
}

void CourseRowView::Show(bool animated) {
    if (animated) {
        _sizeAnimator->To(1, SHOW_DURATION, true);
    } else {
        _sizeAnimator->Set(1);
        // OnFrame copies the animator's value only while it is animating, so without animation the
        // scale is set by hand. The card starts at scale 0 and would otherwise stay unseen.
        roundRect->node().localScale = {1, 1, 1};
    }
}

// Listeners go first, so a row that is shrinking away no longer answers clicks. Without animation
// the node is destroyed at once; otherwise _dead marks it and OnFrame destroys it when the
// animation is over.
void CourseRowView::Hide(bool animated) {
    editButton->RemoveAllListener();
    playButton->RemoveAllListener();
    deleteButton->RemoveAllListener();
    boardButton->RemoveAllListener();
    if (reportButton->button) reportButton->button->RemoveAllListener();
    if (!animated) {
        _dead = true;
        node().Destroy();
        return;
    }
    _sizeAnimator->To(0, SHOW_DURATION, true);
    _dead = true;
}

void CourseRowView::OnFrame() {
    if (!_sizeAnimator) return;
    if (_sizeAnimator->isAnimating) {
        // Only the card inside is scaled; the row's own node keeps its scale.
        float v = _sizeAnimator->value;
        // The request check keeps a node already marked for destruction from being destroyed
        // again.
        roundRect->node().localScale = {v, v, v};
    } else if (_dead && !node().destroyRequested()) {
        node().Destroy();
    }
}

Template CourseRowView::Template_() {
    return Template{
        "CourseRow", [](Node& root) {
            auto* rect = root.AddBehaviour<RectTransform>();
            rect->sizeDelta = {660, HEIGHT};
            auto* row = root.AddBehaviour<CourseRowView>();
            row->roundRect = UI::CreateStretched(root, "Round", 6);
            Node& card = row->roundRect->node();
            // Starts invisible; Show brings it to full size.
            card.localScale = {0, 0, 0};
            auto* shape = card.AddBehaviour<RoundRectGraphic>();
            shape->radius = 28;
            shape->color = Style::PAPER;
            shape->raycastTarget = false;

            row->nameText = Text(card, "Name", {0, 1}, {270, -40}, {480, 54}, 40, true, Style::INK);
            row->codeText = Text(card, "Code", {1, 1}, {-80, -40}, {130, 40}, 26, true,
                                 Style::INK_SOFT, Alignment::MiddleRight);
            row->usernameText =
                Text(card, "Username", {0, 1}, {230, -82}, {400, 36}, 28, false, Style::INK_SOFT);
            Image* tick =
                Icon(card, "CompleteTick", "icon_check", {0, 1}, {470, -86}, Style::CREATE);
            row->completeTick = &tick->node();
            Label* verified =
                Text(card, "Verified", {0, 1}, {560, -86}, {130, 36}, 24, true, Style::CREATE);
            // Fixed text: Setup only shows or hides its node.
            verified->text = "verified";
            row->verifiedMark = &verified->node();

            row->clearRateText =
                Text(card, "ClearRate", {0, 0}, {170, 94}, {280, 36}, 28, false, Style::INK_SOFT);
            Icon(card, "RunIcon", "icon_play", {0, 0}, {40, 50}, Style::INK_SOFT);
            row->runText =
                Text(card, "Runs", {0, 0}, {96, 50}, {70, 36}, 28, false, Style::INK_SOFT);
            row->likeGraphic =
                Icon(card, "LikeIcon", "icon_like", {0, 0}, {150, 50}, Style::INK_SOFT);
            row->likeText =
                Text(card, "Likes", {0, 0}, {206, 50}, {70, 36}, 28, false, Style::INK_SOFT);
            row->dislikeGraphic =
                Icon(card, "DislikeIcon", "icon_dislike", {0, 0}, {260, 50}, Style::INK_SOFT);
            row->dislikeText =
                Text(card, "Dislikes", {0, 0}, {316, 50}, {70, 36}, 28, false, Style::INK_SOFT);

            row->playButton = RowButton(card, "PlayButton", "icon_play", -64, Style::ACCENT);
            row->editButton = RowButton(card, "EditButton", "icon_edit", -164, Style::CREATE);
            row->deleteButton = RowButton(card, "DeleteButton", "icon_trash", -264, WHITE);
            // Online rows have no delete: the board takes its place.
            row->boardButton = RowButton(card, "BoardButton", "icon_star", -264, Style::ONLINE);
            PressButton* report = RowButton(card, "ReportButton", "icon_report", -164, WHITE);
            // ReportButton sits on the same node as the press button and is given that button and
            // its icon. The child must be called "Icon", because the result of the lookup is used
            // without a check.
            row->reportButton = report->node().AddBehaviour<ReportButton>();
            row->reportButton->button = report;
            row->reportButton->icon =
                report->topRect->node().FindChild("Icon")->GetBehaviour<Image>();
        }};
}

}  // namespace dg
