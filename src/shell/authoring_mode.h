#pragma once
#include "shell/command_line.h"

namespace dg {

class Backend;
struct RunOptions;

// `driftgrid --edit FILE` and `driftgrid --play FILE... [--save]`: the course
// files in a scene of their own with their authoring host, headless or in a
// window. A file that cannot be used ends the program with 1 before anything
// is shown (and is never written); so does a save that failed. Returns the
// process exit code.
int RunAuthoringMode(const GameOptions& options, Backend& backend, RunOptions& run);

}  // namespace dg
