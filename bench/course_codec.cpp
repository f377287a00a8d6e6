// The course stream codec on a full 80 x 360 course, each beside a memcpy of
// the same number of bytes; and the memory a hostile stream of many small
// records makes the reader allocate.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "course/base64.h"
#include "course/clone_utility.h"
#include "course/course_stream.h"

// Every allocation of this program is counted, so that a benchmark can report
// the most bytes the reader held at once.
namespace alloc {
std::atomic<size_t> live{0}, peak{0};
void Note(void* p) {
    size_t now = live += malloc_usable_size(p);
    size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}
}  // namespace alloc

void* operator new(size_t size) {
    void* p = std::malloc(std::max<size_t>(size, 1));
    if (!p) throw std::bad_alloc();
    alloc::Note(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    alloc::live -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace dg {
namespace {

// A full course with something in every grid, so no cell run is trivial.
CourseModel FullCourse() {
    CourseModel course = CourseModel::CreateEmpty();
    for (int x = 0; x < course.Width(); ++x) {
        for (int y = 0; y < course.Height(); ++y) {
            (*course.groundLayer->ids)(x, y) = 3 + (x * 7 + y) % 3;
            if ((x + y) % 11 == 0) (*course.aboveLayer->ids)(x, y) = 36;
            if (y % 40 == 0) (*course.railLayer)(x, y) = 123;
        }
    }
    return course;
}

void Memcpy(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// A fresh allocation each time, as the codec makes.
void MemcpyFresh(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> from(bytes, 7);
    for (auto _ : state) {
        std::vector<uint8_t> to(from.begin(), from.end());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

const size_t kStreamBytes = WriteCourseStream(FullCourse()).size();
const size_t kTextBytes = Base64Encode(WriteCourseStream(FullCourse())).size();

void BM_MemcpyStream(benchmark::State& state) {
    Memcpy(state, kStreamBytes);
}
void BM_MemcpyStreamFresh(benchmark::State& state) {
    MemcpyFresh(state, kStreamBytes);
}
void BM_MemcpyText(benchmark::State& state) {
    Memcpy(state, kTextBytes);
}

void BM_Encode(benchmark::State& state) {
    CourseModel course = FullCourse();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        WriteCourseStream(course, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
}

void BM_EncodeFresh(benchmark::State& state) {
    CourseModel course = FullCourse();
    for (auto _ : state) {
        std::vector<uint8_t> out = WriteCourseStream(course);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
}

void BM_Decode(benchmark::State& state) {
    std::vector<uint8_t> bytes = WriteCourseStream(FullCourse());
    for (auto _ : state) {
        auto course = ReadCourseStream(bytes);
        benchmark::DoNotOptimize(course.value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_DeepClone(benchmark::State& state) {
    CourseModel course = FullCourse();
    for (auto _ : state) {
        CourseModel copy = CloneUtility::DeepClone(course);
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
}

void BM_Base64Encode(benchmark::State& state) {
    std::vector<uint8_t> bytes = WriteCourseStream(FullCourse());
    for (auto _ : state) {
        std::string text = Base64Encode(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_Base64Decode(benchmark::State& state) {
    std::string text = Base64Encode(WriteCourseStream(FullCourse()));
    for (auto _ : state) {
        auto bytes = Base64Decode(text);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// A course whose members are all null, then `bytes` worth of six-byte empty
// string records with ids of their own: the cheapest records a stream can hold.
std::vector<uint8_t> SmallRecords(size_t bytes) {
    std::vector<uint8_t> out;
    auto u8 = [&](uint8_t v) { out.push_back(v); };
    auto i32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
    };
    auto str = [&](const std::string& s) {
        u8(static_cast<uint8_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    };
    u8(0), i32(1), i32(-1), i32(1), i32(0);
    u8(12), i32(2), str("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    u8(5), i32(1), str("CourseModel"), i32(6);
    for (auto m : {"groundLayer", "aboveLayer", "railLayer", "railClamp", "isFight", "duration"})
        str(m);
    for (uint8_t t : {4, 4, 3, 3, 0, 0}) u8(t);
    str("CourseLayerModel"), i32(2), str("CourseLayerModel"), i32(2);
    str("System.Int32[,]"), str("System.Int32[,]"), u8(1), u8(8), i32(2);
    for (int i = 0; i < 4; ++i) u8(10);
    u8(0), i32(45);
    for (int32_t id = 3; out.size() + 7 <= bytes; ++id) u8(6), i32(id), u8(0);
    u8(11);
    return out;
}

// Peak bytes allocated while reading, beside the input's size.
void PeakWhileReading(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    size_t peak = 0;
    bool read = false;
    for (auto _ : state) {
        alloc::peak = alloc::live.load();
        const size_t base = alloc::live;
        auto course = ReadCourseStream(bytes);
        read = static_cast<bool>(course);
        peak = std::max(peak, alloc::peak - base);
    }
    state.counters["input_mb"] = bytes.size() / 1048576.0;
    state.counters["peak_alloc_mb"] = peak / 1048576.0;
    state.counters["peak_per_input"] = static_cast<double>(peak) / bytes.size();
    state.counters["read"] = read;
}
void BM_DecodeSmallRecords(benchmark::State& state) {
    PeakWhileReading(state, SmallRecords(static_cast<size_t>(state.range(0)) << 20));
}
BENCHMARK(BM_DecodeSmallRecords)->Arg(7)->Arg(18)->Unit(benchmark::kMillisecond)->Iterations(2);

// A real course near the length cap: four grids of 640 x 640 (6.5 MB).
void BM_DecodeLargeCourse(benchmark::State& state) {
    PeakWhileReading(state, WriteCourseStream(CourseModel(640, 640)));
}
BENCHMARK(BM_DecodeLargeCourse)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK(BM_MemcpyStream);
BENCHMARK(BM_MemcpyStreamFresh);
BENCHMARK(BM_Encode);
BENCHMARK(BM_EncodeFresh);
BENCHMARK(BM_Decode);
BENCHMARK(BM_DeepClone);
BENCHMARK(BM_MemcpyText);
BENCHMARK(BM_Base64Encode);
BENCHMARK(BM_Base64Decode);

}  // namespace
}  // namespace dg
