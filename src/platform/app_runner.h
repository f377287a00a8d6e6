#pragma once
#include <functional>
#include <set>
#include <string>

#include "platform/input_script.h"

namespace dg {

class Backend;
class Scene;

struct RunOptions {
    // Stop after this many frames; -1: until quit, and headless (where
    // nobody can close a window) after the last frame that the script or
    // dumpFrames name, or after kHeadlessFrames when they name none.
    int frames = -1;
    // Without `frames`, a headless run too goes on until the program quits
    // (an autoplay that ends itself), however long that takes.
    bool untilQuit = false;
    InputScript script;
    std::set<int> dumpFrames;  // frames after which the state is printed
    // Prints the live state; the shell provides it.
    std::function<void(int frame)> dump;
    int fps = 60;
    // Simulated seconds per frame; 0: the backend's clock. Fixed, a windowed
    // run draws the same pictures every time.
    double fixedDt = 0;
    // Prints the frame-time percentiles on standard error at the end.
    bool stats = false;
    // Names the program in what the runner reports.
    std::string program = "driftgrid";
};

// Frames of a headless run that names no end: ten simulated seconds.
constexpr int kHeadlessFrames = 600;

// The frames a run will go through: `options.frames`, else on a headless
// backend the implicit end above; -1 for no end.
int FramesToRun(const RunOptions& options, bool headless);

// Runs frames until quit (window closed, script "quit", frame limit).
// Returns the process exit code.
int RunApp(Backend& backend, Scene& scene, RunOptions& options);

}  // namespace dg
