// gfx_demo: the renderer's own scene in a window (or headless), driven by an
// input script, so that screenshots of it can be checked.
#include "demo_scene.h"
#include "platform/demo_runner.h"

int main(int argc, char** argv) {
    dg::DemoArguments args;
    dg::CommandOptions options(
        "gfx_demo", std::string("usage: gfx_demo [options]\n\n"
                                "Shows every kind of drawing the windowed backend does.\n\n") +
                        dg::DemoArguments::Help());
    args.AddTo(options);
    if (int code = options.Parse(argc, argv); code != dg::CommandOptions::kContinue) return code;
    dg::BackendConfig config;
    config.title = "Driftgrid renderer demo";
    return dg::RunDemo(options, args, config, [](dg::Scene& scene) { dg::BuildDemoScene(scene); });
}
