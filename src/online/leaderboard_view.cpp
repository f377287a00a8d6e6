/*
 * Draws a leaderboard as three labels on a rounded card: title, rows and footer. ShowBoard turns a
 * board into text through RowsText and OwnText, and ShowNote puts a message where the rows go. The
 * static functions work on the board alone and touch no label. Both ShowBoard and ShowNote
 * overwrite the footer, so a caller with its own footer text must set it after them.
 */
#include "online/leaderboard_view.h"

#include <cstdio>

#include "platform/node.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/widget_style.h"

namespace dg {

namespace {
// The server answers the ten fastest.
constexpr int BOARD_SIZE = 10;
constexpr float TITLE_HEIGHT = 64, FOOTER_HEIGHT = 56, ROW_HEIGHT = 52;
}  // namespace

LeaderboardView* LeaderboardView::Create(Node& parent, const std::string& name, Vec2 anchor,
                                         Vec2 position, Vec2 size, int rows) {
    RectTransform* card = UI::CreateRect(parent, name, anchor, position, size);
    auto* shape = card->node().AddBehaviour<RoundRectGraphic>();
    shape->radius = 36;
    shape->color = Color::Hex(0x1B2340, 0.82f);
    auto* view = card->node().AddBehaviour<LeaderboardView>();
    view->_rows = rows;
    const float inner = size.x - 56;
    RectTransform* title = UI::CreateRect(card->node(), "Title", {0.5f, 1},
                                          {0, -20 - TITLE_HEIGHT / 2}, {inner, TITLE_HEIGHT});
    view->titleText = title->node().AddBehaviour<Label>("Leaderboard", 40, true);
    view->titleText->alignment = Alignment::MiddleCenter;
    view->titleText->color = Style::ACCENT;
    view->titleText->wrap = false;
    // The rows' height moves the footer, so `size` has to grow with `rows`. Three rows take 156
    // and the footer ends 28 + 64 + 156 + 56 = 304 below the top edge; with ten rows it ends at
    // 668.
    const float rowsHeight = ROW_HEIGHT * static_cast<float>(rows);
    RectTransform* lines =
        UI::CreateRect(card->node(), "Rows", {0.5f, 1}, {0, -24 - TITLE_HEIGHT - rowsHeight / 2},
                       {inner, rowsHeight});
    view->rowsText = lines->node().AddBehaviour<Label>("", 34);
    view->rowsText->alignment = Alignment::UpperLeft;
    view->rowsText->color = Style::PAPER;
    view->rowsText->tabularFigures = true;
    view->rowsText->wrap = false;
    RectTransform* footer = UI::CreateRect(card->node(), "Footer", {0.5f, 1},
                                           {0, -28 - TITLE_HEIGHT - rowsHeight - FOOTER_HEIGHT / 2},
                                           {inner, FOOTER_HEIGHT});
    view->footerText = footer->node().AddBehaviour<Label>("", 30);
    view->footerText->alignment = Alignment::MiddleCenter;
    view->footerText->color = Color::Hex(0xFFFFFF, 0.8f);
    view->footerText->tabularFigures = true;
    view->footerText->wrap = false;
    return view;
}

void LeaderboardView::ShowBoard(const LeaderboardModel& board, int playerId) {
    if (board.entries.empty()) {
        ShowNote("No times yet: be the first");
        return;
    }
    if (rowsText) rowsText->text = RowsText(board, playerId, _rows);
    SetFooter(OwnText(board));
}

void LeaderboardView::ShowNote(const std::string& text) {
    if (rowsText) rowsText->text = text;
    // Clears the standing of a board shown earlier, which would not belong to the note.
    SetFooter("");
}

void LeaderboardView::SetTitle(const std::string& text) {
    if (titleText) titleText->text = text;
}

void LeaderboardView::SetFooter(const std::string& text) {
    if (footerText) footerText->text = text;
}

std::string LeaderboardView::FormatRunTime(int ms) {
    if (ms < 0) ms = 0;
    // Cuts off the last digit instead of rounding, so a time is never shown slower than it was:
    // 59999 ms gives 59.99, and 60000 ms is the first to take the minutes form, 1:00.00. 83456 ms
    // becomes 8345 hundredths and reads 1:23.45.
    const int hundredths = ms / 10;
    char text[32];
    if (hundredths < 6000)
        std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
    else
        std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60,
                      hundredths % 100);
    return text;
}

std::string LeaderboardView::RowsText(const LeaderboardModel& board, int playerId, int rows) {
    std::string text;
    int shown = 0;
    for (const LeaderboardEntryModel& e : board.entries) {
        if (shown++ >= rows) break;
        std::string line =
            std::to_string(e.rank) + "  " + e.username + "  " + FormatRunTime(e.timeMs);
        // An id of 0 is the default for an unknown player and must not match entries that came
        // without an id.
        if (playerId > 0 && e.playerId == playerId) line = "<color=#FFC93C>" + line + "</color>";
        if (!text.empty()) text += "\n";
        text += line;
    }
    return text;
}

// The rank a time would take among the other players, or 0 when it would fall off the board. The
// player's own entry is skipped, as the new time would replace it. Equal times count as ahead:
// against others at 9000, 10000 and 12000, a time of 10000 has two ahead and ranks 3.
int LeaderboardView::RankAmong(const LeaderboardModel& board, int playerId, int timeMs) {
    int ahead = 0;
    for (const LeaderboardEntryModel& e : board.entries) {
        if (e.playerId == playerId) continue;
        if (e.timeMs <= timeMs) ++ahead;
    }
    if (ahead >= BOARD_SIZE) return 0;
    return ahead + 1;
}

std::string LeaderboardView::OwnText(const LeaderboardModel& board) {
    // The empty text tells DailyCard that the footer is free for the course's author.
    if (!board.own) return "";
    return "Your best: #" + std::to_string(board.own->rank) + "  " +
           FormatRunTime(board.own->timeMs);
}

}  // namespace dg
