#pragma once
// The leaderboard's calls: a clear sent with its winning run, a course's
// board, and a run on it to race.
#include <memory>
#include <optional>
#include <string>

#include "online/leaderboard_models.h"
#include "online/promise.h"
#include "online/server_api.h"

namespace dg {

struct LeaderboardCalls {
    // The post made when the player leaves a course they cleared: the run
    // flags with the winning run (base64 of a run file). `verdict` gets what
    // the server made of the run (none from a server without boards).
    static Routine SubmitClear(int courseId, bool like, bool dislike, bool report,
                               std::string runBase64, bool* ok = nullptr,
                               std::optional<RunVerdictModel>* verdict = nullptr);
    static std::shared_ptr<ServerAPI::GetPromise<LeaderboardModel>> GetLeaderboard(int playerId,
                                                                                   int courseId);
    // `rank` from 1, the fastest.
    static std::shared_ptr<ServerAPI::GetPromise<LeaderboardRunModel>> GetRun(int courseId,
                                                                              int rank);
};

}  // namespace dg
