/*
 * Adds a leaderboard card to a won online run and offers the top run as a ghost. Attach builds a
 * hidden card and a separate host node; RunWon starts FetchBoard, which fills the rows and footer,
 * and OnFrame shows the card while the editor stays in its success state. A press on the button
 * runs FetchBest, which hands the decoded run to onRaceBest.
 */
#include "online/online_summary_board.h"

#include <algorithm>

#include "course/base64.h"
#include "editor/course_editor.h"
#include "online/leaderboard_calls.h"
#include "online/leaderboard_fetch.h"
#include "online/leaderboard_view.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "presentation/widget_style.h"

namespace dg {

OnlineSummaryBoard* OnlineSummaryBoard::Attach(CourseEditor& editor, Node& uiRoot, int courseId) {
    // Between the summary's message at the top and its buttons below.
    LeaderboardView* view =
        LeaderboardView::Create(uiRoot, "SummaryBoard", {0.5f, 0.5f}, {0, 110}, {640, 470});
    // The race's own node stays active, so its routines run while the card hides.
    RectTransform* host = UI::CreateRect(uiRoot, "SummaryBoardHost", {0.5f, 0.5f}, {}, {0, 0});
    auto* board = host->node().AddBehaviour<OnlineSummaryBoard>();
    board->_editor = &editor;
    board->_courseId = courseId;
    board->_view = view;
    ButtonStyle style;
    style.size = {400, 90};
    style.caption = "Race the best";
    style.fontSize = 38;
    style.color = Style::ONLINE;
    // A child of the card, so it hides with it; RunWon and FetchBoard also switch it on its own.
    board->_raceBest =
        CreatePressButton(view->node(), "RaceTheBestButton", {0.5f, 0}, {0, -70}, style);
    board->_raceBest->onClick.Add([board] {
        if (board->_fetchingBest) return;
        board->_fetchingBest = true;
        board->StartRoutine(board->FetchBest());
    });
    view->node().SetActive(false);
    return board;
}

void OnlineSummaryBoard::RunWon(int timeMs) {
    _board.reset();
    _shown = true;
    _view->ShowNote(LeaderboardView::LOADING_TEXT);
    _raceBest->node().SetActive(false);
    StartRoutine(FetchBoard(timeMs));
}

void OnlineSummaryBoard::OnFrame() {
    // The editor may be gone, so its pointer is looked up among the live ones before anything is
    // read through it; the order of the tests below matters.
    const auto& live = CourseEditor::Instances();
    const bool alive = std::find(live.begin(), live.end(), _editor) != live.end();
    // Shown with the summary of the run that fetched it, gone on a retry.
    if (!alive || _editor->disposed() || _editor->state() != CourseEditor::SUCCESS) _shown = false;
    _view->node().SetActive(_shown);
}

Routine OnlineSummaryBoard::FetchBoard(int timeMs) {
    LeaderboardFetch fetch;
    co_await FetchLeaderboard(_courseId, fetch);
    if (!fetch.board) {
        _view->ShowNote(fetch.FailureText());
        co_return;
    }
    _playerId = fetch.playerId;
    _board = *fetch.board;
    _view->ShowBoard(*_board, _playerId);
    const int rank = LeaderboardView::RankAmong(*_board, _playerId, timeMs);
    std::string line = "This run: " + LeaderboardView::FormatRunTime(timeMs);
    // An equal time counts as no improvement. With an own best of 6600 ms at rank 3, a run of 7000
    // ms gives "This run: 7.00  (your best: #3)".
    if (_board->own && _board->own->timeMs <= timeMs)
        line += "  (your best: #" + std::to_string(_board->own->rank) + ")";
    else if (rank > 0)
        line += "  #" + std::to_string(rank) + " once checked";
    else
        line += "  outside the top 10";
    _view->SetFooter(line);
    // No race is offered on an empty board or when the player already holds first place.
    _raceBest->node().SetActive(!_board->entries.empty() &&
                                _board->entries[0].playerId != _playerId);
}

Routine OnlineSummaryBoard::FetchBest() {
    auto fetch = LeaderboardCalls::GetRun(_courseId, 1);
    fetch->call.offlineAware = true;
    fetch->call.refusalsReturned = true;
    co_await fetch->Execute();
    // Cleared before the early returns, so a failed fetch leaves the button usable.
    _fetchingBest = false;
    if (!fetch->Result()) co_return;
    std::string error;
    // Bad base64 and a bad run file both end with no run, so onRaceBest gets only a run that
    // decoded.
    auto bytes = Base64Decode(fetch->Result()->run);
    std::optional<Run> run = bytes ? DecodeRun(*bytes, error) : std::nullopt;
    if (!run) {
        Log::Warning("the top run could not be read: " + error);
        co_return;
    }
    if (onRaceBest) onRaceBest(std::move(*run), fetch->Result()->entry.username);
}

}  // namespace dg
