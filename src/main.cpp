/*
 * Turns a command line into one run of the program and an exit code. Run parses the options,
 * answers help and version at once, hands a replay over early, and otherwise prepares the backend,
 * random seed and run settings that the viewer, authoring, moderation and game paths share. main
 * then flushes standard output and lets a failed flush turn success into failure.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/app_runner.h"
#include "platform/application.h"
#include "platform/build_info.h"
#include "platform/checked_file.h"
#include "platform/headless_backend.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "shell/authoring_mode.h"
#include "shell/command_line.h"
#include "shell/game_scene.h"
#include "shell/moderation_mode.h"
#include "shell/replay_mode.h"
#include "shell/state_dump.h"
#include "shell/story_playthrough.h"
#include "shell/viewer_mode.h"
#if __has_include("platform/window/windowed_backend.h")
#include "platform/window/windowed_backend.h"
#define DRIFTGRID_HAS_WINDOW 1
#endif

using namespace dg;

namespace {

int Run(int argc, char** argv) {
    GameOptions options;
    std::string error;
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "driftgrid: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLineHelp(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", VersionLine("driftgrid").c_str());
        return 0;
    }
    if (!options.dataDir.empty()) Paths::SetDataDir(options.dataDir);
    // A replay leaves here, before a script is loaded, a backend is made or the global random is
    // seeded.
    if (!options.replayPath.empty()) return RunReplayMode(options);

    RunOptions run;
    run.frames = options.frames;
    run.untilQuit = options.autoplayStory;
    run.dumpFrames = options.dumpFrames;
    run.fixedDt = options.fixedDt;
    run.stats = options.stats;
    if (!options.scriptPath.empty() && !run.script.Load(options.scriptPath, error)) {
        std::fprintf(stderr, "driftgrid: %s\n", error.c_str());
        return 2;
    }

    std::unique_ptr<Backend> backend;
    if (options.headless) {
        backend = std::make_unique<HeadlessBackend>();
        Log::SetQuiet(true);
    } else {
#ifdef DRIFTGRID_HAS_WINDOW
        backend = CreateWindowedBackend();
#else
        std::fprintf(stderr, "driftgrid: this build has no windowed mode; use --headless\n");
        return 1;
#endif
    }
    BackendConfig config;
    config.width = options.width;
    config.height = options.height;
    config.fullscreen = options.fullscreen;
    if (!backend->Init(config, error)) {
        std::fprintf(stderr, "driftgrid: %s\n", error.c_str());
        return 1;
    }

    // Seeded before any of the modes below starts, so what they draw from the global random
    // follows from options.seed.
    Random::Global().InitState(options.seed);
    run.fps = Application::targetFrameRate();
    // The first match wins: a view path beats edit and play paths, and those beat moderation.
    if (!options.viewPath.empty()) return RunViewerMode(options, *backend, run);
    if (!options.editPath.empty() || !options.playPaths.empty())
        return RunAuthoringMode(options, *backend, run);
    if (options.moderate) return RunModerationMode(options, *backend, run);

    Scene scene;
    // Holds scene by reference, so scene must outlive RunApp. The flush sends each dump out as it
    // is made, without waiting for exit.
    run.dump = [&](int frame) {
        std::printf("%s\n", DumpState(scene, frame).dump().c_str());
        std::fflush(stdout);
    };
    BuildGameScene(scene, options);
    int code = RunApp(*backend, scene, run);
    if (options.autoplayStory && !StoryPlaythrough::anyFinished) {
        std::fprintf(stderr, "driftgrid: the story playthrough stopped before it was done\n");
        // A failure code from RunApp is kept; only 0 becomes 1.
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    int code = Run(argc, argv);
    // Dumps and summaries must have reached their reader: a full disk is no success.
    std::string error;
    if (!FlushStandardOutput(error)) {
        std::fprintf(stderr, "driftgrid: %s\n", error.c_str());
        // An earlier failure keeps its code: 2 from a bad command line stays 2, while 0 becomes 4.
        if (code == 0) code = 4;
    }
    return code;
}
