// Shows the sample UI screen in the real window (GL renderer) for a few
// frames and saves a screenshot: the windowed counterpart of ui_preview.
//   ui_preview_window [--size WxH] [--out file.png] [--frames N]
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/checked_file.h"
#include "platform/command_options.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/scene.h"
#include "platform/window/windowed_backend.h"
#include "sample_screen.h"

// Opens the backend, builds the sample scene and runs a fixed number of frames before saving the
// screenshot. The backend is initialised before the scene is built, and a failure there ends the
// program with code 1.
int main(int argc, char** argv) {
    dg::BackendConfig config;
    config.width = 540;
    config.height = 960;
    std::string out = "ui_window.png";
    int frames = 10;
    std::string size, frameText;
    dg::CommandOptions options(
        "ui_preview_window",
        "usage: ui_preview_window [--size WxH] [--out FILE.png] [--frames N]\n\n"
        "Shows the sample UI screen in a window for N frames (default 10) and saves a\n"
        "screenshot to FILE.png (default ui_window.png).\n\n"
        "  --help, --version\n");
    options.Value("--size", size).Value("--out", out).Value("--frames", frameText);
    if (int code = options.Parse(argc, argv); code != dg::CommandOptions::kContinue) return code;
    if (!size.empty() && !dg::ParseSize(size, config.width, config.height))
        return options.Fail("--size takes WIDTHxHEIGHT in pixels, not '" + size + "'");
    // Zero stands for "not given": accepted values start at 1, so n is still 0 below only when
    // --frames was left out, and the default of 10 stays.
    long long n = 0;
    if (!frameText.empty() && !dg::ParseWholeNumber(frameText, 1, 100000, n))
        return options.Fail("--frames takes a number from 1 to 100000, not '" + frameText + "'");
    if (n) frames = static_cast<int>(n);
    auto backend = dg::CreateWindowedBackend();
    std::string error;
    if (!backend->Init(config, error)) {
        std::fprintf(stderr, "ui_preview_window: %s\n", error.c_str());
        return 1;
    }
    dg::Scene scene;
    dg::Loop loop(scene);
    dg::preview::BuildSampleScreen(scene);
    for (int i = 0; i < frames; ++i) {
        // Input is begun and polled before the loop's frame, and rendering follows it, so each
        // picture shows the state just updated.
        dg::Input::BeginFrame();
        backend->PollEvents();
        // The step is fixed whatever the real time taken: 10 frames advance the scene by about
        // 0.17 s.
        loop.Frame(1 / 60.f);
        backend->Render(scene);
    }
    // At least one frame has been rendered by now, as the count cannot be below 1.
    if (!backend->SaveScreenshot(out, error)) {
        std::fprintf(stderr, "ui_preview_window: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    if (!dg::FlushStandardOutput(error)) {
        std::fprintf(stderr, "ui_preview_window: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
