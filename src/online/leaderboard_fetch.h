#pragma once
// A course's board as the screens fetch it: the player first, then the
// board, never retrying into a panic, so that a screen can show what came.
#include <optional>
#include <string>

#include "online/leaderboard_models.h"
#include "platform/routine.h"

namespace dg {

struct LeaderboardFetch {
    std::optional<LeaderboardModel> board;
    int playerId = 0;
    bool offline = false;  // the server could not be reached
    std::string refusal;   // the server's words when it refused

    // What a card says when no board came.
    std::string FailureText() const;
};

Routine FetchLeaderboard(int courseId, LeaderboardFetch& out);

}  // namespace dg
