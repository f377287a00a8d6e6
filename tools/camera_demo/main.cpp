// camera_demo: the end of a run (a win, or a crash with --crash) under the
// camera controller.
#include "camera_demo_scene.h"
#include "platform/demo_runner.h"

// The shared demo options and --crash must both be added before Parse reads the arguments. Any
// result other than kContinue is the exit code and ends the program before a scene is built. The
// lambda copies `crash`, so it has to be created after parsing has set the flag.
int main(int argc, char** argv) {
    dg::DemoArguments args;
    bool crash = false;
    dg::CommandOptions options(
        "camera_demo",
        std::string("usage: camera_demo [--crash] [options]\n\n"
                    "The car drives a short road and wins, or falls off with --crash; then the\n"
                    "camera glides in and the focus overlay marks the car.\n\n"
                    "  --crash              fall off instead of winning\n") +
            dg::DemoArguments::Help());
    args.AddTo(options);
    options.Flag("--crash", crash);
    if (int code = options.Parse(argc, argv); code != dg::CommandOptions::kContinue) return code;
    dg::BackendConfig config;
    config.title = "Driftgrid camera demo";
    return dg::RunDemo(options, args, config,
                       [crash](dg::Scene& scene) { dg::BuildCameraDemo(scene, crash); });
}
