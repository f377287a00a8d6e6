#pragma once
#include <optional>
#include <string>

#include "story/story_ghosts.h"

namespace dg {

// A leaderboard run to race and whose it is.
struct RivalRun {
    std::string username;
    Run run;
};

// Which ghosts an online course races: the player's best, and the rival
// fetched by "Race the best" when there is one. A fight's band order follows
// the run raced: the rival's when there is one (the best joins it only when
// it fought the same order), else the best's.
StoryGhostPlan PlanOnlineGhosts(bool fight, const std::optional<Run>& best,
                                const std::optional<RivalRun>& rival);

}  // namespace dg
