#pragma once
#include "shell/command_line.h"

namespace dg {

// `driftgrid --headless --replay RUN --course FILE`: plays the run on the
// course and prints the outcome as one line of JSON. Returns the exit code:
// 0 played (won or lost is in the JSON), 1 the run or course was refused.
int RunReplayMode(const GameOptions& options);

}  // namespace dg
