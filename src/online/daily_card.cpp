/*
 * Builds the daily course's card on top of a LeaderboardView and fills it from the server. Create
 * lays out the board, the tag and a hidden play button; Refresh starts the Load routine, which
 * goes through the player, the "Daily" list and the course's leaderboard in that order, since each
 * request needs an id from the step before. _loading bars a second Load while one runs, and
 * _loaded bars another once the list has answered. HandlePlayClick opens the course that Load
 * stored.
 */
#include "online/daily_card.h"

#include <algorithm>

#include "online/course_row_view.h"
#include "online/leaderboard_view.h"
#include "online/player_store.h"
#include "online/server_calls.h"
#include "platform/node.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/widget_style.h"

namespace dg {

namespace {
constexpr Vec2 CARD_SIZE{640, 324};
constexpr float TITLE_FONT = 40;
// The title leaves room for the play button at the card's right, and as
// much at its left, so that it stays centred.
constexpr float TITLE_WIDTH = 640 - 56 - 2 * 104;
}  // namespace

DailyCard* DailyCard::Create(Node& parent, Vec2 anchor, Vec2 position) {
    LeaderboardView* view =
        LeaderboardView::Create(parent, "DailyCard", anchor, position, CARD_SIZE, ROWS);
    Node& card = view->node();
    auto* daily = card.AddBehaviour<DailyCard>();
    daily->_view = view;
    // Clouds pass behind the menu's card: a denser fill keeps the times readable.
    if (auto* shape = card.GetBehaviour<RoundRectGraphic>())
        shape->color = Color::Hex(0x1B2340, 0.94f);
    // The view made the title 640 - 56 = 584 wide; TITLE_WIDTH takes another 104 off each side,
    // which leaves 376.
    if (auto* rt = view->titleText->node().GetBehaviour<RectTransform>())
        rt->sizeDelta.x = TITLE_WIDTH;

    // A tab on the card's top edge says what the card is.
    RectTransform* tab = UI::CreateRect(card, "Tag", {0.5f, 1}, {0, 18}, {300, 48});
    auto* tabShape = tab->node().AddBehaviour<RoundRectGraphic>();
    tabShape->radius = 24;
    tabShape->color = Style::ACCENT;
    Label* tag = UI::CreateLabel(tab->node(), "Text", TAG_TEXT, 28);
    tag->bold = true;
    tag->wrap = false;
    tag->alignment = Alignment::MiddleCenter;
    tag->color = Style::INK;

    ButtonStyle style;
    style.size = {96, 88};
    style.icon = "icon_play";
    style.iconSize = 56;
    style.color = Style::ACCENT;
    style.depthFactor = 2;
    daily->_play = CreatePressButton(card, "PlayButton", {1, 1}, {-76, -64}, style);
    daily->_play->onClick.Add([daily] { daily->HandlePlayClick(); });
    // Stays hidden until Load has a course for it to open.
    daily->_play->node().SetActive(false);
    view->SetTitle("");
    view->ShowNote(LOADING_TEXT);
    return daily;
}

void DailyCard::Refresh() {
    if (_loading || _loaded) return;
    _loading = true;
    _view->ShowNote(LOADING_TEXT);
    StartRoutine(Load());
}

void DailyCard::HandlePlayClick() {
    // Without a course nothing happens, and beforePlay is not run either.
    if (!_course) return;
    if (beforePlay) beforePlay();
    OpenOnlineCourse(_lock, _alive, _course->course.id);
}

void DailyCard::ShowTitle(const std::string& name) {
    _view->SetTitle(name);
    Label* title = _view->titleText;
    // A long name gets smaller rather than running under the button.
    title->fontSize = TITLE_FONT;
    // The width has to be measured at the full TITLE_FONT, hence the reset above. A name 500 wide
    // gets 40 * 376 / 500, about 30; from a width of about 627 the minimum of 24 applies.
    const float width = title->preferredWidth();
    if (width > TITLE_WIDTH) title->fontSize = std::max(24.0f, TITLE_FONT * TITLE_WIDTH / width);
}

Routine DailyCard::Load() {
    _course.reset();
    _fetch = LeaderboardFetch{};
    auto player = PlayerStore::Get();
    player->offlineAware = true;
    co_await player->Execute();
    player->offlineAware = false;
    std::optional<CourseListModel> list;
    // The player's state stands when no player came; otherwise the page's state replaces it below.
    bool offline = player->offline();
    if (player->Result()) {
        auto page = ServerCalls::GetCourses("Daily", player->Result()->id, 0, 1);
        page->call.offlineAware = true;
        page->call.refusalsReturned = true;
        co_await page->Execute();
        offline = page->offline();
        list = page->Result();
    }
    if (!list) {
        _loading = false;
        _view->ShowNote(offline ? OFFLINE_TEXT : "The daily course cannot be reached");
        co_return;
    }
    // Set before the board is fetched, and for an empty list too: only a missing list lets a later
    // Refresh try again. A board that fails to come leaves its failure text on the card.
    _loaded = true;
    if (list->courses.empty()) {
        _loading = false;
        _view->ShowNote(NONE_TEXT);
        co_return;
    }
    _course = list->courses.front();
    ShowTitle(_course->course.name);
    // The course can be played while its board is still loading, or when the board never comes.
    _play->node().SetActive(true);
    _view->ShowNote(LeaderboardView::LOADING_TEXT);
    co_await FetchLeaderboard(_course->course.id, _fetch);
    _loading = false;
    if (_fetch.board)
        _view->ShowBoard(*_fetch.board, _fetch.playerId);
    else
        _view->ShowNote(_fetch.FailureText());
    // Under the rows: the player's standing, else who made the course.
    if (_view->footerText->text.empty()) _view->SetFooter("by " + _course->owner.username);
}

}  // namespace dg
