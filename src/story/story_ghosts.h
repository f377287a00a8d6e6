#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/ghost_race.h"

namespace dg {

// Which ghosts a story course races and with which band order.
struct StoryGhostPlan {
    std::vector<GhostEntry> ghosts;
    // A fight's band order follows the build's seed, and a fight ghost is
    // only the same fight with the same seed: the build takes the ghost's.
    std::optional<uint32_t> seed;
    std::string title, detail;  // the pre-play card
};

// The player's best and the author's runs of a course. On a fight the
// player's best decides the band order (and the author's run of that order
// joins it); without a best, `draw` picks one of the author's orders.
StoryGhostPlan PlanStoryGhosts(bool fight, const std::optional<Run>& best,
                               const std::vector<Run>& author, uint32_t draw);

}  // namespace dg
