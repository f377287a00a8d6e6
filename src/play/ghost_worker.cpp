/*
 * Plays frames on a second thread and queues them for Take. _mutex guards the queue, the limit and
 * the flags; each Take raises the limit by one, which lets the worker go on.
 */
#include "play/ghost_worker.h"

#include <utility>

namespace dg {

// With freeUpTo 50 the limit starts at 81, so frames up to 80 play before any is taken.
GhostWorker::GhostWorker(std::function<GhostFrame(size_t)> play, size_t first, size_t end,
                         size_t freeUpTo)
    : _play(std::move(play)), _limit(freeUpTo + 1 + AHEAD) {
    _thread = std::thread([this, first, end] { Loop(first, end); });
}

GhostWorker::~GhostWorker() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _changed.notify_all();
    if (_thread.joinable()) _thread.join();
}

void GhostWorker::Loop(size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
        {
            // Once at its limit it waits for room for a few frames, so that
            // it is woken once every few frames rather than every frame.
            std::unique_lock lock(_mutex);
            if (i >= _limit) {
                _waitingAt = i;
                // Stopped at 81, it resumes at limit 91, after ten takes. BATCH must stay below
                // the number of frames queued by then, or Take and the worker would wait for each
                // other.
                _changed.wait(lock, [&] { return _stop || i + BATCH <= _limit; });
                _waitingAt.reset();
            }
            if (_stop) break;
        }
        // Played without the lock, so Take isn't held up by a slow frame.
        GhostFrame frame = _play(i);
        const bool last = frame.ended;
        {
            std::lock_guard lock(_mutex);
            _ready.push_back(std::move(frame));
        }
        _changed.notify_all();
        if (last) break;
    }
    {
        std::lock_guard lock(_mutex);
        _done = true;
    }
    _changed.notify_all();
}

std::optional<GhostFrame> GhostWorker::Take() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [&] { return !_ready.empty() || _done; });
    if (_ready.empty()) return std::nullopt;
    GhostFrame frame = std::move(_ready.front());
    _ready.pop_front();
    ++_limit;
    const bool wake = _waitingAt && *_waitingAt + BATCH <= _limit;
    lock.unlock();
    if (wake) _changed.notify_all();
    return frame;
}

void GhostWorker::Finish() {
    {
        std::lock_guard lock(_mutex);
        // The largest value lifts the limit for good.
        _limit = static_cast<size_t>(-1);
    }
    _changed.notify_all();
    if (_thread.joinable()) _thread.join();
}

}  // namespace dg
