#pragma once
#include "shell/command_line.h"

namespace dg {

class Backend;
struct RunOptions;

// `driftgrid --view FILE`: the course file built as it is played. Headless,
// prints a summary of the built world as JSON; windowed, shows it with a
// camera to pan and zoom. Returns the process exit code.
int RunViewerMode(const GameOptions& options, Backend& backend, RunOptions& run);

}  // namespace dg
