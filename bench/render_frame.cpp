// A frame of a UI screen over a world: 200 textured widget quads in four
// textures (a list of 40 rows: panel, icon, three glyph runs) and 100 world
// sprites in three textures at mixed depths. Measures collecting, sorting
// and batching on the CPU, and reports the draw calls the frame makes.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/render/batcher.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderable.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/textures.h"
#include "platform/scene.h"

namespace dg {
namespace {

TextureId Solid(const char* name) {
    return Textures::Create(name, 8, 8, std::vector<uint8_t>(8 * 8 * 4, 200));
}

// Stands in for the UI canvas: screen-space quads in hierarchy order.
class FakeUIScreen : public Behaviour, public Renderable {
  public:
    TextureId panel = Solid("panel"), iconA = Solid("icon_a"), iconB = Solid("icon_b"),
              glyphs = Solid("glyphs");
    FakeUIScreen() { _hooks = 0; }
    void Submit(DrawList& list) override {
        DrawCommand c;
        c.space = DrawSpace::Screen;
        c.sortingLayer = SortingLayers::Id("UI");
        for (int row = 0; row < 40; ++row) {
            float y = 20.0f + row * 60.0f;
            Quad(list, c, panel, 20, y, 600, 52);
            Quad(list, c, row % 2 ? iconA : iconB, 30, y + 6, 40, 40);
            for (int run = 0; run < 3; ++run)
                Quad(list, c, glyphs, 90 + run * 160, y + 14, 140, 24);
        }
    }

  private:
    static void Quad(DrawList& list, DrawCommand c, TextureId t, float x, float y, float w,
                     float h) {
        c.texture = t;
        Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        list.AddQuad(c, corners, 0, uvs, Color{});
    }
};

struct World {
    Scene scene;
    World() {
        TextureId textures[3] = {Solid("car"), Solid("key"), Solid("mine")};
        Random random(5);
        for (int i = 0; i < 100; ++i) {
            Node* n = scene.CreateNode("Sprite");
            n->localPosition = {random.Range(-20.0f, 20.0f), random.Range(-11.0f, 11.0f),
                                -0.3f * random.Range(0, 4)};
            n->localRotation = random.Range(0.0f, 360.0f);
            auto* s = n->AddBehaviour<SpriteRenderer>();
            s->texture = textures[random.Range(0, 3)];
            s->SetSortingLayer(random.Range(0, 2) ? "Default" : "OverTerrain");
        }
        scene.CreateNode("UI")->AddBehaviour<FakeUIScreen>();
    }
};

// Draw calls if runs were merged only where they already meet in sorted order.
int NaiveBatches(const DrawList& list) {
    int n = 0;
    const DrawCommand* prev = nullptr;
    for (uint32_t i : list.SortedOrder()) {
        const DrawCommand& c = list.commands()[i];
        if (!prev || prev->space != c.space || prev->texture != c.texture) ++n;
        prev = &c;
    }
    return n;
}

void BM_RenderFrameCpu(benchmark::State& state) {
    Textures::Reset();
    World world;
    DrawList list;
    BatchedFrame frame;
    for (auto _ : state) {
        list.Clear();
        CollectDrawList(world.scene, list);
        BuildBatches(list, frame);
        benchmark::DoNotOptimize(frame.indices.data());
    }
    state.counters["commands"] = static_cast<double>(list.commands().size());
    state.counters["draw_calls"] = static_cast<double>(frame.batches.size());
    state.counters["draw_calls_unmerged"] = NaiveBatches(list);
}
BENCHMARK(BM_RenderFrameCpu)->Unit(benchmark::kMicrosecond);

// A crowded course: thousands of skid marks in one texture around a few
// hundred other sprites; the batcher's cost must stay near linear.
void BM_CrowdedWorldCpu(benchmark::State& state) {
    Textures::Reset();
    Scene scene;
    TextureId mark = Solid("mark"), other = Solid("other");
    Random random(9);
    for (int i = 0; i < state.range(0); ++i) {
        Node* n = scene.CreateNode("Mark");
        n->localPosition = {random.Range(-10.0f, 10.0f), random.Range(0.0f, 60.0f), -0.01f};
        auto* s = n->AddBehaviour<SpriteRenderer>();
        s->texture = i % 20 ? mark : other;
        s->size = {0.25f, 0.25f};
    }
    DrawList list;
    BatchedFrame frame;
    for (auto _ : state) {
        list.Clear();
        CollectDrawList(scene, list);
        BuildBatches(list, frame);
        benchmark::DoNotOptimize(frame.indices.data());
    }
    state.counters["draw_calls"] = static_cast<double>(frame.batches.size());
}
BENCHMARK(BM_CrowdedWorldCpu)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A course-sized world (80 x 360 cells of tiles in four textures) seen
// through a portrait camera that shows 142 rows of it: what the view leaves
// out never reaches the rasteriser. Arg 0: no view; 1: the camera's view.
void BM_CourseViewCpu(benchmark::State& state) {
    Textures::Reset();
    Scene scene;
    TextureId textures[4] = {Solid("ground"), Solid("ice"), Solid("wall"), Solid("boost")};
    for (int y = 0; y < 360; y += 2)
        for (int x = 0; x < 80; x += 2) {
            Node* n = scene.CreateNode("Tile");
            n->localPosition = {x + 1.0f, y + 1.0f, -0.05f};
            auto* s = n->AddBehaviour<SpriteRenderer>();
            s->texture = textures[(x / 10 + y / 30) % 4];
            s->size = {2, 2};
            s->SetSortingLayer("Terrain");
        }
    // Half-width 40, half-height 71 around (40, 100).
    Mat4 view;
    view.at(0, 0) = 1 / 40.0f;
    view.at(1, 1) = 1 / 71.0f;
    view.at(0, 3) = -1;
    view.at(1, 3) = -100 / 71.0f;
    const bool cull = state.range(0) != 0;
    DrawList list;
    BatchedFrame frame;
    for (auto _ : state) {
        list.Clear();
        CollectDrawList(scene, list);
        BuildBatches(list, frame, true, cull ? &view : nullptr);
        benchmark::DoNotOptimize(frame.indices.data());
    }
    state.counters["commands"] = static_cast<double>(list.commands().size());
    state.counters["triangles_drawn"] = static_cast<double>(frame.indices.size() / 3);
    state.counters["draw_calls"] = static_cast<double>(frame.batches.size());
}
BENCHMARK(BM_CourseViewCpu)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dg
