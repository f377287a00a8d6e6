#include "shell/moderation_mode.h"

#include <cstdio>

#include "online/report_manager.h"
#include "platform/app_runner.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "shell/game_scene.h"
#include "shell/state_dump.h"

namespace dg {

int RunModerationMode(const GameOptions& options, Backend& backend, RunOptions& run) {
    Scene scene;
    // The scene's Main brings the catalog, the assets and the server info.
    BuildSharedScene(scene, [](Node&, Main&) {});
    ApplyServerOptions(options);
    scene.CreateNode("Moderation")->AddBehaviour<ReportManager>();
    run.dump = [&](int frame) {
        std::printf("%s\n", DumpState(scene, frame).dump().c_str());
        std::fflush(stdout);
    };
    return RunApp(backend, scene, run);
}

}  // namespace dg
