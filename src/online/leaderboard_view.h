#pragma once
#include <string>

#include "online/leaderboard_models.h"
#include "platform/behaviour.h"
#include "platform/math.h"

namespace dg {

class Label;
class Node;

// A course's leaderboard on a card: a title, the fastest times with the
// player's own row marked, and a line under them (the player's standing).
class LeaderboardView : public Behaviour {
  public:
    static constexpr int ROWS = 5;
    static constexpr const char* LOADING_TEXT = "Loading the leaderboard...";

    // A card of `size` under `parent`, showing at most `rows` entries.
    static LeaderboardView* Create(Node& parent, const std::string& name, Vec2 anchor,
                                   Vec2 position, Vec2 size, int rows = ROWS);

    void ShowBoard(const LeaderboardModel& board, int playerId);
    // A line in place of the rows ("No times yet", the offline note).
    void ShowNote(const std::string& text);
    void SetTitle(const std::string& text);
    void SetFooter(const std::string& text);

    Label* titleText = nullptr;
    Label* rowsText = nullptr;
    Label* footerText = nullptr;

    // "6.60" under a minute, "1:05.20" from one: hundredths, since times a
    // few hundredths apart rank apart.
    static std::string FormatRunTime(int ms);
    // The rows as rich text: "1  Neo  6.60", one a line, the player's own
    // marked in the accent colour.
    static std::string RowsText(const LeaderboardModel& board, int playerId, int rows);
    // Where a fresh run of `timeMs` by `playerId` would rank among the
    // board's shown entries (their own old entry left out, since it is
    // replaced; an equal time goes after, as the server ranks who set it
    // first); 0 when it falls past a full board.
    static int RankAmong(const LeaderboardModel& board, int playerId, int timeMs);
    // The player's standing under the rows: their own entry, or nothing.
    static std::string OwnText(const LeaderboardModel& board);

  private:
    int _rows = ROWS;
};

}  // namespace dg
