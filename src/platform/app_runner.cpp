/*
 * Drives the program frame by frame. Each pass gathers input from the backend and the script,
 * advances the loop, renders, and then takes the screenshots and dumps due for that frame.
 * FramesToRun settles beforehand how many passes there are, with a negative count meaning no
 * limit. A quit request is checked between input and simulation.
 */
#include "platform/app_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/app_events.h"
#include "platform/backend.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/scene.h"
#include "platform/screen.h"

namespace dg {

int FramesToRun(const RunOptions& options, bool headless) {
    if (options.frames >= 0 || !headless || options.untilQuit) return options.frames;
    int last = options.script.lastFrame();
    if (!options.dumpFrames.empty()) last = std::max(last, *options.dumpFrames.rbegin());
    // Frames count from 0, so a script whose last event is at frame 120 needs 121 of them.
    return last >= 0 ? last + 1 : kHeadlessFrames;
}

int RunApp(Backend& backend, Scene& scene, RunOptions& options) {
    Loop loop(scene);
    int exitCode = 0;
    const int frames = FramesToRun(options, backend.headless());
    backend.FrameSeconds();  // starts the frame timer
    int frame = 0;
    using WallClock = std::chrono::steady_clock;
    for (; frames < 0 || frame < frames; ++frame) {
        const WallClock::time_point began = WallClock::now();
        Input::BeginFrame();
        backend.PollEvents();
        // Screenshots and dumps wait until the frame has been simulated and drawn, so they show
        // the effect of its input.
        std::vector<const ScriptEvent*> after;
        for (const ScriptEvent& e : options.script.EventsAt(frame)) {
            if (e.kind == ScriptEvent::Kind::Screenshot || e.kind == ScriptEvent::Kind::Dump)
                after.push_back(&e);
            else if (e.kind == ScriptEvent::Kind::State) {
                // Writes saved state behind the player's back: never in a window.
                if (backend.headless()) AppEvents::onStateCommand.Emit(e.text);
            } else
                ApplyInputEvent(e, Screen::height());
        }
        if (AppEvents::quitRequested) {
            AppEvents::onQuit.Emit();
            break;
        }
        // Read even when fixedDt replaces it, which keeps the backend's timer running from frame
        // to frame.
        double seconds = backend.FrameSeconds();
        loop.Frame(static_cast<float>(options.fixedDt > 0 ? options.fixedDt : seconds));
        backend.Render(scene);
        // Taken before the screenshots and the frame limiter, so that neither counts as frame
        // time.
        FrameStats::App().Add(
            std::chrono::duration<double, std::milli>(WallClock::now() - began).count());
        for (const ScriptEvent* e : after) {
            if (e->kind == ScriptEvent::Kind::Dump) {
                if (options.dump) options.dump(frame);
            } else {
                std::string error;
                if (!backend.SaveScreenshot(e->text, error)) {
                    // A failed screenshot doesn't stop the run; it only makes the exit code 1.
                    Log::Error(error);
                    exitCode = 1;
                }
            }
        }
        if (options.dumpFrames.count(frame) && options.dump) options.dump(frame);
        backend.LimitFrameRate(options.fps);
    }
    if (!AppEvents::quitRequested) {
        AppEvents::onQuit.Emit();
        // Only an end that FramesToRun chose itself is reported. A script ending at frame 599 also
        // gives 600 frames, hence the check below that neither script nor dumpFrames named it.
        if (options.frames < 0 && frames >= 0)
            std::fprintf(
                stderr,
                "%s: headless run stopped after frame %d, the last one %s; "
                "--frames N runs longer\n",
                options.program.c_str(), frame - 1,
                frames == kHeadlessFrames && options.script.empty() && options.dumpFrames.empty()
                    ? "of the default length"
                    : "that the script or --dump-at names");
    }
    if (options.stats)
        std::fprintf(stderr, "%s: %s\n", options.program.c_str(),
                     FrameStats::Report(FrameStats::App().Summarise()).c_str());
    return exitCode;
}

}  // namespace dg
