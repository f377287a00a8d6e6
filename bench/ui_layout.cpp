// A screen of 200 UI widgets (100 pictures, 100 labels): building it, and a
// frame of laying it out and submitting its geometry.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/render/draw_list.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_raycast.h"
#include "platform/ui/vertical_layout_group.h"

namespace {

using namespace dg;

// Builds one fixed screen of sliced pictures and labels and times three things on it: creating it
// with its first submit, submitting it again unchanged, and testing a pointer against it. Each
// benchmark sets the screen size before the canvas is created.
const char* const kSprites[] = {"panel_round", "button_face", "icon_like", "icon_play", "circle"};

// Fifty rows of a scrolling list, each a picture with a label, and fifty
// buttons (picture and caption) in a grid beside it.
Canvas* BuildScreen(Scene& scene) {
    Canvas* canvas = UI::CreateCanvas(scene);
    RectTransform* left =
        UI::CreateRect(canvas->node(), "ListArea", {0.25f, 0.5f}, {}, {500, 1800});
    UI::ScrollView list = UI::CreateScrollView(left->node(), "List");
    auto* layout = list.content->node().AddBehaviour<VerticalLayoutGroup>();
    layout->fitHeight = true;
    // Fifty rows of 90 with 49 gaps of 8 come to 4892, well past the list area's height of 1800,
    // so there is something to scroll.
    layout->spacing = 8;
    for (int i = 0; i < 50; ++i) {
        RectTransform* row = UI::CreateRect(list.content->node(), "Row", {}, {}, {0, 90});
        auto* img = row->node().AddBehaviour<Image>(kSprites[i % 5]);
        img->type = ImageType::Sliced;
        Label* l = UI::CreateLabel(row->node(), "Name",
                                   "Course <color=#FFC93C>" + std::to_string(i) + "</color>", 36);
        l->alignment = Alignment::MiddleLeft;
    }
    for (int i = 0; i < 50; ++i) {
        // Five columns 100 apart and ten rows 180 apart: i = 0 lands at (100, -900) and i = 49 at
        // (500, 720). The division is meant to be whole.
        Vec2 pos{100.f + (i % 5) * 100, -900.f + (i / 5) * 180};
        Image* b = UI::CreateImage(canvas->node(), "Button", kSprites[(i + 1) % 5], Color{}, pos,
                                   {90, 150});
        b->type = ImageType::Sliced;
        // Because 37 shares no factor with 1000, the fifty captions all differ; i = 27 gives 999
        // and i = 28 gives 36.
        Label* caption = UI::CreateLabel(b->node(), "Caption", std::to_string(i * 37 % 1000), 30);
        caption->alignment = Alignment::MiddleCenter;
        caption->bold = i % 2 == 0;
    }
    return canvas;
}

void BM_BuildUIScreen(benchmark::State& state) {
    Screen::Set(1080, 1920);
    for (auto _ : state) {
        // The scene lives inside the loop, so tearing it down is timed along with building it.
        Scene scene;
        Canvas* canvas = BuildScreen(scene);
        DrawList list;
        canvas->Submit(list);
        benchmark::DoNotOptimize(list.vertices().data());
    }
}
BENCHMARK(BM_BuildUIScreen)->Unit(benchmark::kMicrosecond);

void BM_UIScreenFrame(benchmark::State& state) {
    Screen::Set(1080, 1920);
    Scene scene;
    Canvas* canvas = BuildScreen(scene);
    DrawList list;
    canvas->Submit(list);  // glyphs and pictures reach the atlas once
    for (auto _ : state) {
        // Without this the geometry of earlier iterations would pile up, and the counters below
        // would no longer describe one frame.
        list.Clear();
        canvas->Submit(list);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.counters["draw_calls"] = list.CountBatches();
    state.counters["commands"] = static_cast<double>(list.commands().size());
    state.counters["triangles"] = static_cast<double>(list.indices().size() / 3);
}
BENCHMARK(BM_UIScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_UIPointerRaycast(benchmark::State& state) {
    Screen::Set(1080, 1920);
    Scene scene;
    BuildScreen(scene);
    float x = 0;
    for (auto _ : state) {
        // Moves the pointer 7 to the right each time along the middle of the screen. It reaches
        // 1085, just past the edge, before going back to 0.
        x = x > 1080 ? 0 : x + 7;
        benchmark::DoNotOptimize(UI::IsPointerOverUI({x, 960}));
    }
}
BENCHMARK(BM_UIPointerRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace
