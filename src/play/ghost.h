#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "course/course_model.h"
#include "course/run_file.h"
#include "platform/math.h"
#include "platform/signal.h"
#include "play/ghost_worker.h"
#include "play/run_player.h"

namespace dg {

// A recorded run played again beside a player's, in a world of its own:
// its own course, car, clock and random source, fed only its own recorded
// input, so it ends as it ended when it was recorded whatever the player
// does. The host steps it once per player frame: through its wait while
// the player waits, and frame by frame once the player has tapped.
//
// On its worker (GhostStepping::Worker) the ghost's world plays ahead on a
// thread of its own, and a step only takes the frame that is ready: the
// player's frame pays for the ghost's drawing alone. Inline, each step plays
// the frame then and there. Both show the same frames.
enum class GhostStepping { Worker, Inline };

class Ghost {
  public:
    // Nothing, with `error` set, when the run is no run of this course as
    // it is played (another identity, no frames) or the course cannot play.
    static std::unique_ptr<Ghost> Race(const CourseModel& course, const Run& run,
                                       std::string& error,
                                       GhostStepping stepping = GhostStepping::Worker);
    ~Ghost();
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;

    // The player waits: the ghost's world runs on through its own wait, up
    // to the frame before its tap.
    void Wait();
    // The player's run goes: the rest of the ghost's wait and its tap, in one go.
    void Go();
    // One frame of the run beside the player's (after Go).
    void Frame();

    bool started() const { return _started; }
    // Its recorded frames are all played, or its run has ended.
    bool ended() const;
    bool won() const { return _shown.won; }
    int bossHP() const { return _shown.bossHP; }
    bool fight() const { return _fight; }
    // Where its car is now.
    Vec2 position() const { return _shown.position; }
    float heading() const { return _shown.heading; }  // degrees
    // The skid marks left since the last call, in world units.
    std::vector<Vec2> TakeSkidMarks();

    const Run& run() const { return _run; }
    uint32_t seed() const { return _run.seed; }
    // The time it took (RunElapsed).
    double elapsed() const { return _elapsed; }
    // Its world, for tests and tools; nothing of the player's is in it. A
    // worker first plays the run to its end, so the world may be ahead of
    // what the ghost shows.
    PlaySession& session();

  private:
    Ghost(const CourseModel& course, const Run& run);
    // Shows the next recorded frame; false when there is none.
    bool StepRecorded();
    // Plays recorded frame `i` in the ghost's world (on the worker, if any).
    GhostFrame PlayFrame(size_t i);
    GhostFrame Now();

    Run _run;
    std::unique_ptr<PlaySession> _session;
    size_t _next = 1;  // the recorded frame to show next (0 is the build's)
    bool _started = false;
    bool _fight = false;
    double _elapsed = 0;
    // What the player sees: the last frame shown, and the marks not taken.
    GhostFrame _shown;
    std::vector<Vec2> _marks;
    // Written by the ghost's world alone, wherever it plays.
    std::vector<Vec2> _newMarks;
    Signal<Vec2>::Token _markToken;
    std::unique_ptr<GhostWorker> _worker;
};

}  // namespace dg
