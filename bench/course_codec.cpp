// The course stream codec on a full 80 x 360 course, each beside a memcpy of
// the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "course/base64.h"
#include "course/clone_utility.h"
#include "course/course_stream.h"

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
