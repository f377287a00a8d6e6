// driving_demo: a busy course with the car driving it, in a window (or with
// --headless), driven by an input script whose screenshots show the pieces.
#include "demo_course.h"
#include "platform/demo_runner.h"

int main(int argc, char** argv) {
    dg::DemoArguments args;
    dg::CommandOptions options(
        "driving_demo",
        std::string("usage: driving_demo [options]\n\n"
                    "The car drives a busy course of turrets, lasers, keys and crushers under\n"
                    "the game's tracking camera. The window is 540x960 unless --size says.\n\n") +
            dg::DemoArguments::Help());
    args.AddTo(options);
    if (int code = options.Parse(argc, argv); code != dg::CommandOptions::kContinue) return code;
    dg::BackendConfig config;
    config.title = "Driftgrid driving demo";
    // A phone held upright: in a landscape window the course's width leaves
    // the tracking camera too little height to show the car.
    config.width = 540;
    config.height = 960;
    return dg::RunDemo(options, args, config,
                       [](dg::Scene& scene) { dg::driving::BuildDemoCourse(scene); });
}
