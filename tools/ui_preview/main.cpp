// Lays out a sample UI screen headless and writes what it draws to a PNG.
//   ui_preview [--size WxH] [--out file.png] [--type "text"]
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/input.h"
#include "platform/loop.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderable.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/ui/input_field.h"
#include "sample_screen.h"
#include "soft_raster.h"

int main(int argc, char** argv) {
    int width = 540, height = 960;
    std::string out = "ui_preview.png", typed;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
        if (!std::strcmp(argv[i], "--type")) typed = argv[i + 1];
    }
    dg::Screen::Set(width, height);
    dg::Scene scene;
    dg::Loop loop(scene);
    dg::preview::BuildSampleScreen(scene);
    loop.Frame(1 / 60.f);
    if (!typed.empty()) {
        if (auto* field = scene.FindFirst<dg::InputField>()) field->ActivateInputField();
        dg::Input::AddText(typed);
        loop.Frame(1 / 60.f);
        dg::Input::BeginFrame();
    }
    dg::DrawList list;
    dg::CollectDrawList(scene, list);
    auto picture = dg::preview::RasterizeScreen(list, dg::Screen::width(), dg::Screen::height(),
                                                dg::Color::Hex(0x000000));
    if (!dg::preview::SavePng(picture, out)) {
        std::fprintf(stderr, "ui_preview: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %dx%d, %zu commands, %d draw calls\n", out.c_str(), width, height,
                list.commands().size(), list.CountBatches());
    return 0;
}
