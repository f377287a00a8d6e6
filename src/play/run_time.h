#pragma once
#include "course/run_file.h"

namespace dg {

// The time a run took: the game time from its tap to the frame it ended
// in (frame deltas as the clock caps them). The same for a stored run and
// one just played, so a player's time and the author's compare fairly.
double RunElapsed(const Run& run);

}  // namespace dg
