#include "online/leaderboard_calls.h"

#include "online/player_store.h"

namespace dg {

Routine LeaderboardCalls::SubmitClear(int courseId, bool like, bool dislike, bool report,
                                      std::string runBase64, bool* ok,
                                      std::optional<RunVerdictModel>* verdict) {
    if (ok) *ok = false;
    if (verdict) verdict->reset();
    auto player = PlayerStore::Get();
    co_await player->Execute();
    if (!player->Result()) co_return;
    SubmitClearModel model{courseId, player->Result()->id, like, dislike, report,
                           true,     std::move(runBase64)};
    auto post =
        ServerAPI::Post<SubmitClearModel, SubmitClearAnswerModel>("/courses/run", std::move(model));
    co_await post->Execute();
    if (!post->Result()) co_return;
    if (ok) *ok = true;
    if (verdict) *verdict = post->Result()->leaderboard;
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
