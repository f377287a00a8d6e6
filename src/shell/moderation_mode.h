#pragma once
#include "shell/command_line.h"

namespace dg {

class Backend;
struct RunOptions;

// `driftgrid --moderate`: the moderation tool on a scene of its own, talking
// to the server the options name. Returns the process exit code.
int RunModerationMode(const GameOptions& options, Backend& backend, RunOptions& run);

}  // namespace dg
