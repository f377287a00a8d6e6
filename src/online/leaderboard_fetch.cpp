/*
 * Fetches the player and then a course's board into a LeaderboardFetch, whose FailureText turns a
 * missing board into words for the screen.
 */
#include "online/leaderboard_fetch.h"

#include "online/leaderboard_calls.h"
#include "online/player_store.h"

namespace dg {

std::string LeaderboardFetch::FailureText() const {
    if (offline) return "You're offline: no times to show";
    if (!refusal.empty()) return refusal;
    return "The leaderboard cannot be reached";
}

// `out` is written after each wait, so it must outlive the routine. It is emptied first, so no
// board of an earlier fetch remains when the player cannot be had.
Routine FetchLeaderboard(int courseId, LeaderboardFetch& out) {
    out = LeaderboardFetch{};
    auto player = PlayerStore::Get();
    player->offlineAware = true;
    co_await player->Execute();
    player->offlineAware = false;
    if (!player->Result()) {
        out.offline = player->offline();
        co_return;
    }
    out.playerId = player->Result()->id;
    auto fetch = LeaderboardCalls::GetLeaderboard(out.playerId, courseId);
    fetch->call.offlineAware = true;
    fetch->call.refusalsReturned = true;
    co_await fetch->Execute();
    out.offline = fetch->call.offline;
    out.refusal = fetch->call.refusal;
    out.board = fetch->Result();
}

}  // namespace dg
