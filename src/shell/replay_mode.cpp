#include "shell/replay_mode.h"

#include <cstdio>

#include "course/course_file.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "driving/standalone_content.h"
#include "platform/log.h"
#include "play/run_player.h"

namespace dg {

int RunReplayMode(const GameOptions& options) {
    driving::EnsureStandaloneContent();
    Log::SetQuiet(true);
    std::string error;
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
    RunOutcome outcome = PlayRun(*course, *run);
    if (!outcome.played) {
        std::fprintf(stderr, "driftgrid: %s: %s\n", options.replayPath.c_str(),
                     outcome.error.c_str());
        return 1;
    }
    std::printf("%s\n", outcome.ToJson().c_str());
    return 0;
}

}  // namespace dg
