#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "course/course_model.h"
#include "course/run_file.h"
#include "play/run_player.h"

namespace dg {

// What the autopilot was asked.
struct ProveOptions {
    int seeds = 1;        // fight courses: band orders 1..seeds; plain courses play seed 1
    int onlySeed = 0;     // fight courses: this band order alone (0: 1..seeds)
    double budget = 60;   // wall-clock seconds for the whole search
    int maxTier = 3;      // the last tier to try
    bool pursuit = true;  // false: from tier 1 straight to tier 3's beam
    bool detours = true;  // false: tier 3 backs up from pursuit's best at once
    int beamWidth = 12;   // states tier 3's beam keeps a layer, two thirds the furthest along
    // Cells every grounded wheel keeps from the nearest deadly cell along a
    // run; a run that comes closer is dropped where it does, like a crash.
    std::optional<float> minClearance;
};

// The work one tier did.
struct TierEffort {
    int tier = 0;
    int attempts = 0;  // simulated runs
    double simulatedSeconds = 0;
    double wallSeconds = 0;
};

// The result for one seed.
struct SeedProof {
    uint32_t seed = 0;
    bool found = false;
    Run run;                 // the winning run, confirmed by a clean replay
    RunOutcome outcome;      // its replay
    int tier = 0;            // the tier that found it
    float minClearance = 0;  // cells between a wheel and the nearest edge, wall or hazard
};

struct ProveReport {
    enum Verdict { FOUND, NOT_FOUND, UNWINNABLE, REFUSED };
    Verdict verdict = NOT_FOUND;
    std::string reason;  // unwinnable or refused: why
    bool fight = false;
    std::vector<SeedProof> seeds;
    std::vector<TierEffort> effort;  // per tier tried, in order
    // Tier 3's backing up alone (its runs count in tier 3's effort too).
    TierEffort backingUp{3, 0, 0, 0};
    double wallSeconds = 0;
    // Not found: whether the search stopped on the budget (false: every
    // tier it may try came to its end first).
    bool budgetSpent = false;
};

// Searches for winning runs of `course`: reaching the finish, or for a fight
// bringing the boss to 0 HP for each seed. Tier 1 proves a course
// unwinnable when its grid cannot reach the goal; tier 2 follows the
// cheapest road with pure pursuit under a spread of parameters; tier 3
// tries detours and backs up from where the best attempt failed, then runs
// a beam search over held steering values, each state going on from a
// snapshot of its last frame (or replayed from frame 0 where none is taken).
// A run is reported found only when a clean replay from frame 0 wins too.
ProveReport Prove(const CourseModel& course, const ProveOptions& options);

}  // namespace dg
