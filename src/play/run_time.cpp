/*
 * Adds up the clamped deltas after the tap frame: with tapFrame 2 and five deltas, entries 3 and 4
 * count.
 */
#include "play/run_time.h"

#include <algorithm>

#include "platform/clock_state.h"

namespace dg {

double RunElapsed(const Run& run) {
    const float cap = ClockState{}.maxDelta;
    double elapsed = 0;
    for (size_t i = static_cast<size_t>(run.tapFrame) + 1; i < run.frameDeltas.size(); ++i)
        elapsed += std::clamp(run.frameDeltas[i], 0.0f, cap);
    return elapsed;
}

}  // namespace dg
