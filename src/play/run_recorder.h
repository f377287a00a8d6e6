#pragma once
#include <cstdint>
#include <optional>

#include "course/run_file.h"

namespace dg {

// Records the run in progress as the player makes it: the clock and seed at
// the build, then the pointer and frame time of every frame up to the end.
class RunRecorder {
  public:
    // The course whose identity is `courseId` (CourseIdentity) was just built
    // for play with the random source at `seed`.
    void Begin(uint64_t courseId, uint32_t seed);
    // Samples the frame now running, once per frame (any phase of it).
    void Sample();
    // The run starts in the frame now running.
    void Tap();
    // The run ended in the frame now running; the recording becomes the
    // last run (and the last winning one when `won`).
    void End(bool won);
    // A run that is left before its end (stop, edit, retry) is no run.
    void Abandon() { _recording.reset(); }

    bool recording() const { return _recording.has_value(); }
    const Run* lastRun() const { return _lastRun ? &*_lastRun : nullptr; }
    const Run* lastWinningRun() const { return _lastWin ? &*_lastWin : nullptr; }

    // What the input state of this frame is, as a run stores it.
    static PointerSample CurrentPointer();

  private:
    std::optional<Run> _recording;
    int64_t _lastFrame = 0;  // the last frame sampled
    bool _tapped = false;
    std::optional<Run> _lastRun, _lastWin;
};

}  // namespace dg
