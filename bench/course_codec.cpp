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

// Hand-written streams of the shapes a hostile sender can choose.
struct Stream {
    std::vector<uint8_t> out;
    void U8(uint8_t v) { out.push_back(v); }
    void I32(int32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
    }
    void Str(const std::string& s) {
        U8(static_cast<uint8_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    // Header, library and the course record; its four object members follow.
    void Course() {
        U8(0), I32(1), I32(-1), I32(1), I32(0);
        U8(12), I32(2),
            Str("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
        U8(5), I32(1), Str("CourseModel"), I32(6);
        for (auto m :
             {"groundLayer", "aboveLayer", "railLayer", "railClamp", "isFight", "duration"})
            Str(m);
        for (uint8_t t : {4, 4, 3, 3, 0, 0}) U8(t);
        Str("CourseLayerModel"), I32(2), Str("CourseLayerModel"), I32(2);
        Str("System.Int32[,]"), Str("System.Int32[,]"), U8(1), U8(8), I32(2);
    }
    void Ref(int32_t id) { U8(9), I32(id); }
};

// A course whose members are all null, then `bytes` worth of six-byte empty
// string records with ids of their own: the cheapest records a stream can hold.
std::vector<uint8_t> SmallRecords(size_t bytes) {
    Stream s;
    s.Course();
    for (int i = 0; i < 4; ++i) s.U8(10);
    s.U8(0), s.I32(45);
    for (int32_t id = 3; s.out.size() + 7 <= bytes; ++id) s.U8(6), s.I32(id), s.U8(0);
    s.U8(11);
    return s.out;
}

// One grid of 2048 x 1000 cells (7.8 MB) that all four grid members of the
// course refer to: the model owns a copy of it per member.
std::vector<uint8_t> SharedGrid() {
    Stream s;
    s.Course();
    s.Ref(3), s.Ref(4), s.Ref(5), s.Ref(5);
    s.U8(0), s.I32(45);
    s.U8(5), s.I32(3), s.Str("CourseLayerModel"), s.I32(3), s.Str("ids"), s.Str("_width");
    s.Str("_height"), s.U8(3), s.U8(0), s.U8(0), s.Str("System.Int32[,]"), s.U8(8), s.U8(8);
    s.I32(2), s.Ref(5), s.I32(0), s.I32(0);
    s.U8(1), s.I32(4), s.I32(3), s.Ref(5), s.I32(0), s.I32(0);
    s.U8(7), s.I32(5), s.U8(2), s.I32(2), s.I32(2048), s.I32(1000), s.U8(0), s.U8(8);
    s.out.resize(s.out.size() + 2048 * 1000 * 4, 0);
    s.U8(11);
    return s.out;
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

void BM_DecodeSharedGrid(benchmark::State& state) {
    PeakWhileReading(state, SharedGrid());
}
BENCHMARK(BM_DecodeSharedGrid)->Unit(benchmark::kMillisecond)->Iterations(2);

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
