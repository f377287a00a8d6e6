#pragma once
#include <functional>
#include <set>
#include <string>

#include "platform/input_script.h"

namespace dg {

class Backend;
class Scene;

struct RunOptions {
    int frames = -1;  // stop after this many frames; -1: until quit
    InputScript script;
    std::set<int> dumpFrames;  // frames after which the state is printed
    // Prints the live state; the shell provides it.
    std::function<void(int frame)> dump;
    int fps = 60;
};

// Runs frames until quit (window closed, script "quit", frame limit).
// Returns the process exit code.
int RunApp(Backend& backend, Scene& scene, RunOptions& options);

}  // namespace dg
