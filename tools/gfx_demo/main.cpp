// gfx_demo: the renderer's own scene in a window (or headless), driven by an
// input script, so that screenshots of it can be checked.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "demo_scene.h"
#include "platform/app_runner.h"
#include "platform/backend.h"
#include "platform/game_clock.h"
#include "platform/headless_backend.h"
#include "platform/scene.h"
#include "platform/window/windowed_backend.h"

namespace {
void Usage() {
    std::fprintf(stderr,
                 "usage: gfx_demo [--script FILE] [--frames N] [--size WxH] [--headless]\n");
}
}  // namespace

int main(int argc, char** argv) {
    dg::RunOptions options;
    dg::BackendConfig config;
    config.title = "Driftgrid renderer demo";
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--script") {
            std::string error;
            if (!options.script.Load(next(), error)) {
                std::fprintf(stderr, "gfx_demo: %s\n", error.c_str());
                return 2;
            }
        } else if (a == "--frames") {
            options.frames = std::atoi(next().c_str());
        } else if (a == "--size") {
            std::string s = next();
            if (std::sscanf(s.c_str(), "%dx%d", &config.width, &config.height) != 2) {
                Usage();
                return 2;
            }
        } else if (a == "--headless") {
            headless = true;
        } else {
            Usage();
            return 2;
        }
    }
    std::unique_ptr<dg::Backend> backend;
    if (headless)
        backend = std::make_unique<dg::HeadlessBackend>();
    else
        backend = dg::CreateWindowedBackend();
    std::string error;
    if (!backend->Init(config, error)) {
        std::fprintf(stderr, "gfx_demo: %s\n", error.c_str());
        return 1;
    }
    dg::GameClock::Reset();
    dg::Scene scene;
    dg::BuildDemoScene(scene);
    return dg::RunApp(*backend, scene, options);
}
