// The server's run check under load: clears of a stored campaign run sent
// by many players at once through a RunVerifier, as the course server holds
// it. "runs_per_s" is checked runs (each replayed to its win) per wall
// second; "busy" is the share refused because every worker was busy and the
// queue was full.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "content/campaign.h"
#include "course/base64.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "platform/log.h"
#include "server/run_verifier.h"

namespace dg {
namespace {

const std::string kFolder = std::string(DRIFTGRID_SOURCE_DIR) + "/content/story";

struct StoredClear {
    CourseModel course;
    std::string runBase64;
};

// 142: the first course of the story, with its stored winning run.
const StoredClear* FirstCourse() {
    static const StoredClear* clear = [] {
        Entities::Initialize();
        LogCapture quiet;
        LoadedCampaign campaign = LoadCampaign(kFolder);
        for (const CourseAsset& a : campaign.courses) {
            if (a.id != "142") continue;
            auto course = ReadCourseStream(a._data).value;
            std::string error;
            auto run = ReadRunFile(kFolder + "/runs/142.run", error);
            if (!course || !run) return static_cast<StoredClear*>(nullptr);
            return new StoredClear{*course, Base64Encode(EncodeRun(*run))};
        }
        return static_cast<StoredClear*>(nullptr);
    }();
    return clear;
}

// Args: workers, queue length, senders (clears in flight at once). Each
// sender posts its clears back to back, as the server's request threads do.
void BM_CheckClears(benchmark::State& state) {
    const StoredClear* clear = FirstCourse();
    if (!clear) {
        state.SkipWithError("no stored run of course 142");
        return;
    }
    const auto workers = static_cast<size_t>(state.range(0));
    const auto queue = static_cast<size_t>(state.range(1));
    const auto senders = static_cast<int>(state.range(2));
    constexpr int kPerSender = 8;
    RunVerifier verifier(std::chrono::seconds(10), queue, workers);
    long won = 0, busy = 0, sent = 0;
    double wall = 0;
    for (auto _ : state) {
        std::atomic<long> wonNow{0}, busyNow{0};
        auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int s = 0; s < senders; ++s)
            threads.emplace_back([&] {
                for (int i = 0; i < kPerSender; ++i) {
                    std::string message;
                    auto verdict = verifier.Verify(clear->course, clear->runBase64, message);
                    if (verdict == RunVerifier::Verdict::WON) ++wonNow;
                    if (verdict == RunVerifier::Verdict::BUSY) ++busyNow;
                }
            });
        for (auto& t : threads) t.join();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        won += wonNow;
        busy += busyNow;
        sent += static_cast<long>(senders) * kPerSender;
    }
    state.counters["runs_per_s"] = static_cast<double>(won) / wall;
    state.counters["busy"] = static_cast<double>(busy) / static_cast<double>(sent);
}
// Four workers (the 4-core figure), the old queue of 4 and longer ones,
// against 8, 16 and 32 clears arriving at once.
BENCHMARK(BM_CheckClears)
    ->ArgNames({"workers", "queue", "senders"})
    ->ArgsProduct({{4}, {4, 16, 64}, {8, 16, 32}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace dg
