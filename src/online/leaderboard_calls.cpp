/*
 * Sends a cleared course's run to the server and builds the requests for a board and for one
 * ranked run. SubmitClear is a routine that does its own waiting and reports through the optional
 * out pointers, while GetLeaderboard and GetRun hand back a promise that the caller sets up and
 * executes.
 */
#include "online/leaderboard_calls.h"

#include "online/pending_runs.h"
#include "online/player_store.h"

namespace dg {

Routine LeaderboardCalls::SubmitClear(int courseId, bool like, bool dislike, bool report,
                                      std::string runBase64, bool* ok,
                                      std::optional<RunVerdictModel>* verdict) {
    // Cleared first, so each early return below leaves the caller with a failure and no verdict.
    if (ok) *ok = false;
    if (verdict) verdict->reset();
    // No answer keeps the clear and its run in the pending queue, as plain
    // runs are kept: the player goes on, and the run is ranked later.
    PendingRun pending{courseId, like, dislike, report, true, runBase64};
    auto player = PlayerStore::Get();
    const bool aware = player->offlineAware;
    player->offlineAware = true;
    co_await player->Execute();
    // Puts back the earlier value rather than false, so a caller that had raised the flag keeps
    // it.
    player->offlineAware = aware;
    if (!player->Result()) {
        if (player->offline()) PendingRuns().Add(pending);
        co_return;
    }
    SubmitClearModel model{{courseId, player->Result()->id, like, dislike, report, true},
                           std::move(runBase64)};
    auto post =
        ServerAPI::Post<SubmitClearModel, SubmitClearAnswerModel>("/courses/run", std::move(model));
    post->call.offlineAware = true;
    co_await post->Execute();
    if (!post->Result()) {
        // Only a lost connection queues the run; any other failure drops it and leaves ok false.
        if (post->call.offline) PendingRuns().Add(pending);
        co_return;
    }
    if (ok) *ok = true;
    if (verdict) *verdict = post->Result()->leaderboard;
    // The server answers again: what waited goes too.
    PendingRuns::SendInBackground();
}

std::shared_ptr<ServerAPI::GetPromise<LeaderboardModel>> LeaderboardCalls::GetLeaderboard(
    int playerId, int courseId) {
    return ServerAPI::Get<LeaderboardModel>(
        "/course/leaderboard",
        {{"courseId", std::to_string(courseId)}, {"playerId", std::to_string(playerId)}});
}

std::shared_ptr<ServerAPI::GetPromise<LeaderboardRunModel>> LeaderboardCalls::GetRun(int courseId,
                                                                                     int rank) {
    return ServerAPI::Get<LeaderboardRunModel>(
        "/course/run", {{"courseId", std::to_string(courseId)}, {"rank", std::to_string(rank)}});
}

}  // namespace dg
