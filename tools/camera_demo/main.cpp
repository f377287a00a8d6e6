// camera_demo [--crash] [--size WxH] [--script FILE] [--frames N] [--headless]: the end of
// a run (a win, or a crash with --crash) under the camera controller.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "camera_demo_scene.h"
#include "platform/app_runner.h"
#include "platform/game_clock.h"
#include "platform/headless_backend.h"
#include "platform/scene.h"
#include "platform/window/windowed_backend.h"

int main(int argc, char** argv) {
    dg::RunOptions options;
    dg::BackendConfig config;
    config.title = "Driftgrid camera demo";
    bool headless = false, crash = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string value = i + 1 < argc ? argv[i + 1] : "";
        std::string error;
        if (a == "--crash") {
            crash = true;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--size" &&
                   std::sscanf(value.c_str(), "%dx%d", &config.width, &config.height) == 2) {
            ++i;
        } else if (a == "--frames" && !value.empty()) {
            options.frames = std::atoi(argv[++i]);
        } else if (a == "--script" && options.script.Load(value, error)) {
            ++i;
        } else {
            std::fprintf(stderr,
                         "usage: camera_demo [--crash] [--size WxH] [--script FILE] [--frames N] "
                         "[--headless] %s\n",
                         error.c_str());
            return 2;
        }
    }
    std::unique_ptr<dg::Backend> backend =
        headless ? std::unique_ptr<dg::Backend>(std::make_unique<dg::HeadlessBackend>())
                 : dg::CreateWindowedBackend();
    std::string error;
    if (!backend->Init(config, error)) {
        std::fprintf(stderr, "camera_demo: %s\n", error.c_str());
        return 1;
    }
    dg::GameClock::Reset();
    dg::Scene scene;
    dg::BuildCameraDemo(scene, crash);
    return dg::RunApp(*backend, scene, options);
}
