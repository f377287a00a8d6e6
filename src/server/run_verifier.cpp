/*
 * Decodes a run, queues its replay and waits for the outcome within a time budget. Verify runs on
 * the caller's thread, while the workers started in the constructor take jobs from the front of a
 * queue guarded by _mutex, and a promise carries each outcome back. A caller that times out leaves
 * its job behind; a worker may still play it, and the result is dropped.
 */
#include "server/run_verifier.h"

#include <algorithm>
#include <future>
#include <memory>

#include "course/base64.h"
#include "course/run_file.h"
#include "driving/standalone_content.h"
#include "platform/log.h"
#include "play/play_content.h"
#include "play/run_player.h"

namespace dg {

size_t RunVerifier::DefaultWorkers() {
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max<size_t>(1, std::thread::hardware_concurrency());
}

RunVerifier::RunVerifier(std::chrono::milliseconds budget, size_t maxWaiting, size_t workers)
    : _budget(budget), _maxWaiting(maxWaiting) {
    driving::EnsureStandaloneContent();
    // Built once here, not raced for by the first replays.
    PlayContent();
    Log::SetQuiet(true);
    const size_t n = workers ? workers : DefaultWorkers();
    for (size_t i = 0; i < n; ++i) _workers.emplace_back([this] { Work(); });
}

RunVerifier::~RunVerifier() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _ready.notify_all();
    for (std::thread& t : _workers) t.join();
}

void RunVerifier::Work() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _ready.wait(lock, [&] { return _stopping || !_jobs.empty(); });
        // Jobs still queued at shutdown are not played; one already playing ends before join
        // returns.
        if (_stopping) return;
        auto job = std::move(_jobs.front());
        _jobs.pop_front();
        // Unlocked while the replay runs, so that other workers and callers can reach the queue.
        lock.unlock();
        job();
        lock.lock();
    }
}

RunVerifier::Verdict RunVerifier::Verify(const CourseModel& course, const std::string& runBase64,
                                         std::string& message, RunOutcome* outcomeOut,
                                         std::vector<uint8_t>* runBytes) {
    std::string error;
    auto bytes = Base64Decode(runBase64, &error);
    std::optional<Run> run;
    if (bytes && bytes->size() <= kMaxRunFileBytes) run = DecodeRun(*bytes, error);
    if (!run) {
        message = error.find("simulation version") != std::string::npos
                      ? "This run was recorded by another version of the game. Update the game "
                        "to share verified courses."
                      : "The course's run could not be read: " + error + ".";
        return Verdict::REFUSED;
    }
    if (run->frames() > kMaxFrames) {
        message = "The course's run is longer than any clear of a course.";
        return Verdict::REFUSED;
    }
    // The job owns copies: a caller that gave up must not leave it pointing
    // at freed memory.
    auto result = std::make_shared<std::promise<RunOutcome>>();
    std::future<RunOutcome> outcome = result->get_future();
    {
        std::lock_guard lock(_mutex);
        // Runs being played have left _jobs and do not count towards _maxWaiting.
        if (_jobs.size() >= _maxWaiting) {
            message = "The server is busy checking other courses. Try again in a moment.";
            return Verdict::BUSY;
        }
        // std::function needs a copyable closure and a promise can only be moved, hence the
        // shared_ptr.
        _jobs.push_back(
            [result, course, run = std::move(*run)] { result->set_value(PlayRun(course, run)); });
    }
    _ready.notify_one();
    // The budget covers the time in the queue as well as the replay.
    if (outcome.wait_for(_budget) != std::future_status::ready) {
        message = "The server is busy checking other courses. Try again in a moment.";
        return Verdict::BUSY;
    }
    RunOutcome played = outcome.get();
    // Filled before the verdict, so a run that does not fit the course still hands both over; the
    // returns above leave them untouched.
    if (outcomeOut) *outcomeOut = played;
    if (runBytes) *runBytes = std::move(*bytes);
    if (!played.played) {
        message = "The course's run does not belong to this course: " + played.error + ".";
        return Verdict::REFUSED;
    }
    return played.won ? Verdict::WON : Verdict::LOST;
}

}  // namespace dg
