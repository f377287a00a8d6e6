#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/math.h"

namespace dg {

// What one recorded frame of a ghost left: all that the player's world
// reads of it.
struct GhostFrame {
    Vec2 position;
    float heading = 0;  // degrees
    int bossHP = 0;
    bool ended = false;  // its run ended in this frame
    bool won = false;
    std::vector<Vec2> marks;  // skid marks left in this frame, in world units
};

// Plays a ghost's frames ahead of the player on a thread of its own, so
// that the player's frame only picks up what is ready. The frames are the
// same whenever they are taken: a ghost plays its recorded input in order,
// and the player only decides when each one is shown.
class GhostWorker {
  public:
    // How far ahead of the frames taken the worker may play.
    static constexpr size_t AHEAD = 30;
    // How many frames a worker that waited for room plays in one go.
    static constexpr size_t BATCH = 10;

    // `play(i)` plays frame i in the ghost's world; it is called on the
    // worker, frames `first` to `end - 1` in order, until one ends the run.
    // The worker may play freely up to `freeUpTo` (the ghost's tap), then
    // AHEAD frames beyond the last one taken.
    GhostWorker(std::function<GhostFrame(size_t)> play, size_t first, size_t end, size_t freeUpTo);
    // Stops after the frame being played, if any.
    ~GhostWorker();
    GhostWorker(const GhostWorker&) = delete;
    GhostWorker& operator=(const GhostWorker&) = delete;

    // The next frame, waiting for it when it is not played yet; none once
    // the run has ended or its frames ran out.
    std::optional<GhostFrame> Take();
    // Waits until the worker has played every frame it will: the ghost's
    // world is then the caller's to read.
    void Finish();

  private:
    void Loop(size_t first, size_t end);

    std::function<GhostFrame(size_t)> _play;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<GhostFrame> _ready;
    size_t _limit;  // the worker plays frames below this one
    // The frame the worker waits to play, while it waits for room.
    std::optional<size_t> _waitingAt;
    bool _stop = false;
    bool _done = false;
    std::thread _thread;
};

}  // namespace dg
