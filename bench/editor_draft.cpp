// The editor's draft of a dense 80 x 360 course: what a write costs the frame
// (copying the edited section and handing it over) against what the worker
// does beside the frames (encoding and the durable store write).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "course/course_model.h"
#include "course/course_section.h"
#include "course/entities.h"
#include "driving/standalone_content.h"
#include "online/course_draft.h"
#include "platform/scene.h"
#include "platform/settings_store.h"

namespace dg {
namespace {

// Every cell of both layers filled with a random surface or piece.
CourseModel Dense() {
    CourseModel m = CourseModel::CreateEmpty();
    std::mt19937 random(7);
    const int ground[] = {Entities::NORMAL_GROUND, Entities::ICE_GROUND, Entities::ROCK_GROUND,
                          Entities::BOOST};
    const int above[] = {0, 0, 0, Entities::WALL, Entities::MINE, Entities::KEY_1};
    Grid& g = *m.groundLayer->ids;
    Grid& a = *m.aboveLayer->ids;
    for (int x = 0; x < g.Width(); ++x)
        for (int y = 10; y < g.Height(); ++y) {
            g(x, y) = ground[random() % std::size(ground)];
            a(x, y) = above[random() % std::size(above)];
        }
    return m;
}

// A settings store file in a directory of its own, removed afterwards.
struct StoreFile {
    std::filesystem::path dir;
    std::unique_ptr<SettingsStore> store;
    StoreFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dg_draft_XXXXXX").string();
        dir = mkdtemp(pattern.data());
        store = std::make_unique<SettingsStore>((dir / "settings.db").string());
    }
    ~StoreFile() {
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

// The frame's share: what the editor screen does when a draft is due.
void BM_DraftWriteFrameCost(benchmark::State& state) {
    driving::EnsureStandaloneContent();
    Scene scene;
    CourseSection* section = CourseSection::Create(nullptr, Dense(), false);
    StoreFile file;
    CourseDraft draft("EDITOR_DRAFT", file.store.get());
    for (auto _ : state) {
        CourseModel course = section->Copy();
        draft.Write(std::move(course));
    }
    draft.Flush();
    section->Dispose();
}
BENCHMARK(BM_DraftWriteFrameCost)->Unit(benchmark::kMicrosecond);

// The worker's share, in two parts.
void BM_DraftEncode(benchmark::State& state) {
    const CourseModel course = Dense();
    for (auto _ : state) benchmark::DoNotOptimize(CourseDraft::Encode(course));
    state.counters["bytes"] = static_cast<double>(CourseDraft::Encode(course).size());
}
BENCHMARK(BM_DraftEncode)->Unit(benchmark::kMillisecond);

void BM_DraftStoreWrite(benchmark::State& state) {
    const std::string text = CourseDraft::Encode(Dense());
    StoreFile file;
    for (auto _ : state) file.store->SetString("EDITOR_DRAFT", text);
}
BENCHMARK(BM_DraftStoreWrite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dg
