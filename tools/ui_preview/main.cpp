// Lays out a sample UI screen headless and writes what it draws to a PNG.
//   ui_preview [--size WxH] [--out file.png] [--type "text"]
#include <cstdio>
#include <string>

#include "platform/checked_file.h"
#include "platform/command_options.h"

#include "platform/input.h"
#include "platform/loop.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderable.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/ui/input_field.h"
#include "sample_screen.h"
#include "soft_raster.h"

// Builds the sample scene, runs one frame, or two when there is text to type, then collects the
// draw list and rasterises it on the CPU. Bad options, a failed save and a failed flush each end
// in their own early return.
int main(int argc, char** argv) {
    int width = 540, height = 960;
    std::string out = "ui_preview.png", typed, size;
    dg::CommandOptions options("ui_preview",
                               "usage: ui_preview [--size WxH] [--out FILE.png] [--type TEXT]\n\n"
                               "Lays out a sample UI screen headless and draws it to a PNG.\n\n"
                               "  --size WxH      screen size in pixels (default 540x960)\n"
                               "  --out FILE.png  the picture (default ui_preview.png; - for "
                               "standard output)\n"
                               "  --type TEXT     type TEXT into the screen's input field\n"
                               "  --help, --version\n");
    options.Value("--size", size).Value("--out", out).Value("--type", typed);
    if (int code = options.Parse(argc, argv); code != dg::CommandOptions::kContinue) return code;
    // Without --size the test is skipped and 540x960 stands.
    if (!size.empty() && !dg::ParseSize(size, width, height))
        return options.Fail("--size takes WIDTHxHEIGHT in pixels, not '" + size + "'");
    // The rasteriser call below reads the picture size back from Screen, so this has to come
    // first.
    dg::Screen::Set(width, height);
    dg::Scene scene;
    dg::Loop loop(scene);
    dg::preview::BuildSampleScreen(scene);
    loop.Frame(1 / 60.f);
    if (!typed.empty()) {
        // The field is activated before the text is queued, and the frame after that gives it the
        // chance to take the text in. With no input field in the scene the text is still queued.
        if (auto* field = scene.FindFirst<dg::InputField>()) field->ActivateInputField();
        dg::Input::AddText(typed);
        loop.Frame(1 / 60.f);
        dg::Input::BeginFrame();
    }
    dg::DrawList list;
    dg::CollectDrawList(scene, list);
    auto picture = dg::preview::RasterizeScreen(list, dg::Screen::width(), dg::Screen::height(),
                                                dg::Color::Hex(0x000000));
    std::string error;
    if (!dg::preview::SavePng(picture, out, error)) {
        std::fprintf(stderr, "ui_preview: %s\n", error.c_str());
        return 1;
    }
    // With "-" the PNG itself goes to standard output, so the summary moves to stderr to keep text
    // out of the picture's bytes.
    std::fprintf(out == "-" ? stderr : stdout, "%s: %dx%d, %zu commands, %d draw calls\n",
                 out.c_str(), width, height, list.commands().size(), list.CountBatches());
    // printf only fills a buffer, so a write error may not show until the flush; it still has to
    // turn into exit code 1.
    if (!dg::FlushStandardOutput(error)) {
        std::fprintf(stderr, "ui_preview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
