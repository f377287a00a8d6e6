// Shows the sample UI screen in the real window (GL renderer) for a few
// frames and saves a screenshot: the windowed counterpart of ui_preview.
//   ui_preview_window [--size WxH] [--out file.png] [--frames N]
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/scene.h"
#include "platform/window/windowed_backend.h"
#include "sample_screen.h"

int main(int argc, char** argv) {
    dg::BackendConfig config;
    config.width = 540;
    config.height = 960;
    std::string out = "ui_window.png";
    int frames = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[i + 1], "%dx%d", &config.width, &config.height);
        if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
        if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
    }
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
        dg::Input::BeginFrame();
        backend->PollEvents();
        loop.Frame(1 / 60.f);
        backend->Render(scene);
    }
    if (!backend->SaveScreenshot(out, error)) {
        std::fprintf(stderr, "ui_preview_window: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
