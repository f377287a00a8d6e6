#pragma once
// Verified clears: the author's winning run, replayed headless with the
// game's own course, car, rules and input handling. Each replay plays in a
// world of its own, so several play at once, one per worker thread; callers
// queue, and give up when the queue is long or the wait is over their
// budget.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "course/course_model.h"
#include "play/run_player.h"

namespace dg {

class RunVerifier {
  public:
    enum class Verdict { WON, LOST, REFUSED, BUSY };

    // Registers the game's course and driving content; call before serving.
    // `workers` replays play at once (0: one per core).
    RunVerifier(std::chrono::milliseconds budget, size_t maxWaiting, size_t workers = 0);
    ~RunVerifier();
    RunVerifier(const RunVerifier&) = delete;
    RunVerifier& operator=(const RunVerifier&) = delete;

    // Plays `runBase64` (base64 of a run file) on `course`. REFUSED and
    // BUSY come with a message a player can read.
    // `played`, when given, receives how a replayed run ended and the run itself.
    Verdict Verify(const CourseModel& course, const std::string& runBase64, std::string& message,
                   RunOutcome* played = nullptr, std::vector<uint8_t>* runBytes = nullptr);

    // The longest run replayed: a course's time limit is at most 120 s, and
    // a run may wait before its tap; anything longer is no clear.
    static constexpr size_t kMaxFrames = 60 * 60 * 4;

    size_t workers() const { return _workers.size(); }
    // One per core, at least one.
    static size_t DefaultWorkers();

  private:
    void Work();
    std::chrono::milliseconds _budget;
    size_t _maxWaiting;
    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _workers;
};

}  // namespace dg
