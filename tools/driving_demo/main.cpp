// driving_demo: a busy course with the car driving it, in a window (or with
// --headless), driven by an input script whose screenshots show the pieces.
//   driving_demo [--script FILE] [--frames N] [--size WxH (540x960)] [--headless]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "demo_course.h"
#include "platform/app_runner.h"
#include "platform/backend.h"
#include "platform/game_clock.h"
#include "platform/headless_backend.h"
#include "platform/scene.h"
#include "platform/window/windowed_backend.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto valueOf = [&args](const char* flag) -> const std::string* {
        auto it = std::find(args.begin(), args.end(), flag);
        return it != args.end() && it + 1 != args.end() ? &*(it + 1) : nullptr;
    };
    dg::RunOptions options;
    dg::BackendConfig config;
    config.title = "Driftgrid driving demo";
    // A phone held upright: in a landscape window the course's width leaves
    // the tracking camera too little height to show the car.
    config.width = 540;
    config.height = 960;
    std::string error;
    if (const std::string* script = valueOf("--script");
        script && !options.script.Load(*script, error)) {
        std::fprintf(stderr, "driving_demo: %s\n", error.c_str());
        return 2;
    }
    if (const std::string* frames = valueOf("--frames"))
        options.frames = std::atoi(frames->c_str());
    if (const std::string* size = valueOf("--size"))
        std::sscanf(size->c_str(), "%dx%d", &config.width, &config.height);
    const bool headless = std::find(args.begin(), args.end(), "--headless") != args.end();

    std::unique_ptr<dg::Backend> backend =
        headless ? std::make_unique<dg::HeadlessBackend>() : dg::CreateWindowedBackend();
    if (!backend->Init(config, error)) {
        std::fprintf(stderr, "driving_demo: %s\n", error.c_str());
        return 1;
    }
    dg::GameClock::Reset();
    dg::Scene scene;
    dg::driving::BuildDemoCourse(scene);
    return dg::RunApp(*backend, scene, options);
}
