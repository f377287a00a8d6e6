/*
 * Shows a course's board in a card over a dimmed screen, with Close and Play buttons. Create
 * builds it once and leaves it inactive; each Open resets the texts and starts a Load, and Close
 * stops that Load and hides the panel again. The play callback is held only while the panel is
 * open.
 */
#include "online/leaderboard_panel.h"

#include "online/leaderboard_view.h"
#include "platform/node.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/widget_style.h"

namespace dg {

namespace {
constexpr Vec2 CARD_SIZE{640, 760};
constexpr Vec2 BUTTON_SIZE{290, 100};

// The callers pass x as -160 and 160: the centres are 320 apart and the buttons 290 wide, which
// leaves a gap of 30.
PressButton* PanelButton(Node& parent, const std::string& name, const std::string& caption, float x,
                         Color color) {
    ButtonStyle style;
    style.size = BUTTON_SIZE;
    style.caption = caption;
    style.fontSize = 40;
    style.color = color;
    return CreatePressButton(parent, name, {0.5f, 0}, {x, -80}, style);
}
}  // namespace

LeaderboardPanel* LeaderboardPanel::Create(Node& parent) {
    // The dimmed screen takes every press, so the list under it stays still.
    RectTransform* shade = UI::CreateStretched(parent, "LeaderboardPanel");
    auto* dim = shade->node().AddBehaviour<RoundRectGraphic>();
    dim->radius = 0;
    dim->color = Color::Hex(0x1B2340, 0.55f);
    auto* panel = shade->node().AddBehaviour<LeaderboardPanel>();
    panel->_view =
        LeaderboardView::Create(shade->node(), "Board", {0.5f, 0.5f}, {0, 60}, CARD_SIZE, ROWS);
    Node& card = panel->_view->node();
    panel->_close = PanelButton(card, "CloseButton", "Close", -160, Style::PAPER);
    panel->_play = PanelButton(card, "PlayButton", "Play", 160, Style::ACCENT);
    panel->_close->onClick.Add([panel] { panel->Close(); });
    panel->_play->onClick.Add([panel] {
        // Close clears _onPlay, so the callback is copied out first; otherwise there would be
        // nothing left to run.
        std::function<void()> play = panel->_onPlay;
        panel->Close();
        if (play) play();
    });
    shade->node().SetActive(false);
    return panel;
}

void LeaderboardPanel::Open(int courseId, const std::string& courseName,
                            std::function<void()> play) {
    // A load still running for another course would put its board under the new title.
    if (_load.IsRunning()) _load.Stop();
    _courseId = courseId;
    _onPlay = std::move(play);
    node().SetActive(true);
    _view->SetTitle(courseName);
    _view->ShowNote(LeaderboardView::LOADING_TEXT);
    _loading = true;
    _load = StartRoutine(Load(courseId));
}

void LeaderboardPanel::Close() {
    if (_load.IsRunning()) _load.Stop();
    _loading = false;
    _onPlay = nullptr;
    node().SetActive(false);
}

bool LeaderboardPanel::open() const {
    return node().activeSelf();
}

Routine LeaderboardPanel::Load(int courseId) {
    // _fetch is a member, so the reference stays valid while the routine waits.
    co_await FetchLeaderboard(courseId, _fetch);
    _loading = false;
    if (_fetch.board) {
        _view->ShowBoard(*_fetch.board, _fetch.playerId);
        // ShowBoard leaves the footer empty when the player has no time. An empty board is left
        // out because its note already invites a first run.
        if (!_fetch.board->own && !_fetch.board->entries.empty())
            _view->SetFooter("Clear it to set your time");
    } else
        _view->ShowNote(_fetch.FailureText());
}

}  // namespace dg
