/*
 * Plays a recorded run on its course without building a scene, and prints the outcome as JSON on
 * stdout. Errors go to stderr. The exit code is 2 when the trace path names an input, 1 when
 * reading, writing or playing fails, and 0 once the run was played, whatever its result.
 */
#include "shell/replay_mode.h"

#include <cstdio>
#include <filesystem>

#include "course/course_file.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "driving/standalone_content.h"
#include "platform/checked_file.h"
#include "platform/log.h"
#include "play/run_player.h"
#include "play/tick_trace.h"

namespace dg {

namespace {

// The trace must not take the place of the files it is made from.
bool IsOneOf(const std::string& path, const GameOptions& options) {
    // Compares the files themselves and not the spelling, so a relative path or a link to an input
    // also matches. A trace file that does not exist yet sets `ec` instead of throwing and counts
    // as different.
    std::error_code ec;
    for (const std::string& input : {options.replayPath, options.coursePath})
        if (std::filesystem::equivalent(path, input, ec)) return true;
    return false;
}

}  // namespace

int RunReplayMode(const GameOptions& options) {
    // Comes first, since reading the course takes the entity catalog.
    driving::EnsureStandaloneContent();
    Log::SetQuiet(true);
    std::string error;
    const bool tracing = !options.tracePath.empty();
    if (tracing && IsOneOf(options.tracePath, options)) {
        std::fprintf(stderr, "driftgrid: --trace %s would overwrite the run or the course\n",
                     options.tracePath.c_str());
        return 2;
    }
    auto course = ReadCourseFile(options.coursePath, Entities::entities, error);
    if (!course) {
        std::fprintf(stderr, "driftgrid: %s\n", error.c_str());
        return 1;
    }
    auto run = ReadRunFile(options.replayPath, error);
    if (!run) {
        std::fprintf(stderr, "driftgrid: %s\n", error.c_str());
        return 1;
    }
    // A trace that cannot be written fails before the run is played.
    if (tracing && !WriteWholeFile(options.tracePath, "", error)) {
        std::fprintf(stderr, "driftgrid: the trace: %s\n", error.c_str());
        return 1;
    }
    TickTrace trace;
    // Without tracing the player gets null and records nothing.
    RunOutcome outcome = PlayRun(*course, *run, tracing ? &trace : nullptr);
    if (!outcome.played) {
        std::fprintf(stderr, "driftgrid: %s: %s\n", options.replayPath.c_str(),
                     outcome.error.c_str());
        return 1;
    }
    // Replaces the empty text written before the run. A run that could not be played returns above
    // and never gets here.
    if (tracing && !WriteWholeFile(options.tracePath, trace.text(), error)) {
        std::fprintf(stderr, "driftgrid: the trace: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", outcome.ToJson().c_str());
    return 0;
}

}  // namespace dg
