/*
 * Turns the options shared by the demos into a running scene. They stay raw text while the command
 * line is parsed, and RunDemo converts them afterwards, so parsing must be over before it is
 * called. Arguments and script are checked before a backend exists, so a mistake ends the program
 * without opening a window. Then come the backend, the clock, the scene and the loop, in that
 * order.
 */
#include "platform/demo_runner.h"

#include <memory>

#include "platform/app_runner.h"
#include "platform/game_clock.h"
#include "platform/headless_backend.h"
#include "platform/scene.h"
#include "platform/window/windowed_backend.h"

namespace dg {

// Hands out pointers to this object's members, so it must stay in place until Parse has run.
void DemoArguments::AddTo(CommandOptions& options) {
    options.Value("--script", script)
        .Value("--frames", frames)
        .Value("--size", size)
        .Value("--fixed-dt", fixedDt)
        .Flag("--headless", headless);
}

const char* DemoArguments::Help() {
    return "  --script FILE        play the input script FILE (see the README)\n"
           "  --frames N           stop after N frames (headless without it: after the\n"
           "                       script's last frame, else after 600)\n"
           "  --size WxH           window size in pixels\n"
           "  --fixed-dt SECONDS   simulate each frame as SECONDS (such as 1/60), so that\n"
           "                       a windowed run draws the same pictures every time\n"
           "  --headless           no window, GPU or sound; a simulated 60 fps clock\n"
           "  --help, --version\n";
}

int RunDemo(const CommandOptions& options, const DemoArguments& args, BackendConfig config,
            const std::function<void(Scene&)>& build) {
    RunOptions run;
    run.program = options.program();
    long long frames = 0;
    // An empty string counts as not given, here and below, and leaves the default alone.
    if (!args.frames.empty()) {
        if (!ParseWholeNumber(args.frames, 0, 100000000, frames))
            return options.Fail("--frames takes a whole number of frames, not '" + args.frames +
                                "'");
        // The upper bound of 100000000 fits an int, so the cast loses nothing.
        run.frames = static_cast<int>(frames);
    }
    if (!args.size.empty() && !ParseSize(args.size, config.width, config.height))
        return options.Fail("--size takes WIDTHxHEIGHT in pixels, such as 1280x720, not '" +
                            args.size + "'");
    if (!args.fixedDt.empty() && !ParseFrameSeconds(args.fixedDt, run.fixedDt))
        return options.Fail("--fixed-dt takes seconds above 0 and at most 1, such as 1/60, not '" +
                            args.fixedDt + "'");
    std::string error;
    if (!args.script.empty() && !run.script.Load(args.script, error)) return options.Fail(error);

    std::unique_ptr<Backend> backend;
    if (args.headless)
        backend = std::make_unique<HeadlessBackend>();
    else
        backend = CreateWindowedBackend();
    if (!backend->Init(config, error)) {
        std::fprintf(stderr, "%s: %s\n", options.program().c_str(), error.c_str());
        return 1;
    }
    // Starts at time 0 and frame 0 before build can read the clock.
    GameClock::Reset();
    // Declared after the backend, so it is destroyed first, while the backend still exists.
    Scene scene;
    build(scene);
    return RunApp(*backend, scene, run);
}

}  // namespace dg
