#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "course/course_model.h"
#include "course/run_file.h"
#include "platform/math.h"
#include "platform/signal.h"
#include "play/play_snapshot.h"
#include "play/play_world.h"

namespace dg {

class Course;
class TickTrace;
namespace driving {
class Car;
}

// How a run ended, as a player would see it.
struct RunOutcome {
    bool played = false;  // false: the run or course was refused (`error` says why)
    std::string error;
    bool finished = false;  // the run ended (won or lost) within its frames
    bool won = false;
    // "finish", "boss", "crash", "out of time", "stopped" or "unfinished".
    std::string reason;
    bool timed = false;  // the course has a time limit
    float timeLeft = 0;  // seconds left at the end (negative after a time-out)
    bool fight = false;  // a fight course: bossHP counts
    int bossHP = 0;
    int frames = 0;      // frames from the tap to the end, both counted
    int waitFrames = 0;  // frames between the build and the tap
    Vec2 carPosition;
    float carHeading = 0;  // degrees
    uint32_t seed = 0;

    // One line of JSON; floats in full precision, so that two replays can
    // be compared as text.
    std::string ToJson() const;
    bool operator==(const RunOutcome&) const = default;
};

// Where a session starts: a run's seed, screen and clock, or a fresh one.
struct SessionStart {
    uint32_t seed = 1;
    int screenWidth = 720, screenHeight = 1280;
    bool mouse = false;  // a mouse is present (else the pointer is a finger)
    // The game clock at the build; without it the clock starts at zero.
    std::optional<double> startTime, startPhysicsTime;

    static SessionStart Of(const Run& run);
};

// Puts one recorded pointer sample into the input as the frame's own input;
// `last` is the sample of the frame before (a touch goes on or ends).
void FeedPointerSample(const PointerSample& p, const PointerSample& last);

// A course played headless in a world of its own, the way every host plays
// it: the course built for play, the car waiting on the start, the run
// started by the press and judged by the same rules, and the player's input
// fed frame by frame. Its clock, input, screen and random source are the
// world's: nothing of the caller's changes.
class PlaySession {
  public:
    PlaySession(const CourseModel& course, const SessionStart& start);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // False when the course cannot be played (no start); `error` says why.
    bool ready() const { return _ready; }
    const std::string& error() const { return _error; }
    // The identity of the course as it is played.
    uint64_t courseId() const { return _courseId; }

    // For a run that tapped in the frame of the build itself.
    void TapNow();
    // One frame with this pointer for this long.
    void Frame(const PointerSample& pointer, float delta);
    // Every physics tick from now on adds its line to `trace` (null: none);
    // the trace must outlive the session or be unset.
    void SetTrace(TickTrace* trace);
    // The run has ended (won or lost).
    bool ended() const;
    bool tapped() const;
    int framesPlayed() const { return _frames; }

    // The world the run plays in. Code that reads more of the car than its
    // node between frames enters it first (PlayWorld::Enter).
    PlayWorld& world() { return *_world; }
    driving::Car* car() const;
    Course* course() const;
    // The recording of the run just played.
    const Run* run() const;

    RunOutcome Outcome() const;

    // --- Snapshots (play_snapshot.h) ---
    // The run as it stands between two frames, to resume later in a fresh
    // session with the same outcome, tick for tick, as playing on; none
    // when the world holds something a snapshot does not carry (`why`
    // says what).
    std::optional<PlaySnapshot> Save(std::string* why = nullptr) const;
    // A fresh session on `course` brought to where `snapshot` stood; none
    // when the course is not the one it was taken on.
    static std::unique_ptr<PlaySession> Resume(const CourseModel& course,
                                               const PlaySnapshot& snapshot,
                                               std::string* why = nullptr);

    // Brings this session, on the snapshot's course and start, back (or on)
    // to the snapshot without building anew: possible while its world still
    // holds every piece of the build the snapshot names (the bodies that
    // the end of a run takes away are put back; what the run made while
    // playing is made again). False: refused, and the session may be left
    // half restored: drop it.
    bool RestoreInPlace(const PlaySnapshot& snapshot, std::string* why = nullptr);

  private:
    bool Restore(const PlaySnapshot& snapshot, bool fresh, std::string* why);
    void Judge();

    std::unique_ptr<PlayWorld> _world;
    bool _ready = false;
    bool _fight = false;
    std::string _error;
    uint64_t _courseId = 0;
    int _frames = 0;
    int _tapAt = -1;
    PointerSample _last;
    SessionStart _start;
    // The input of the first frame: a resumed session plays it for real, so
    // that every piece starts as it did.
    std::optional<std::pair<PointerSample, float>> _first;
    bool _tappedAtBuild = false;
    // Ids past this one were taken while playing, after the first frame.
    uint64_t _firstFrameNextId = 0;
    Signal<>::Token _deathToken, _winToken;
};

// A mouse pointer, held or not, that steers at `control` (-1 full right to
// 1 full left) on a screen `width` pixels wide: the car's steering zone
// read backwards. Its height on the screen is `y`.
PointerSample SteeringPointer(float control, bool held, int width, float y = 100);

// A stored run played on its course one frame at a time, so that several can
// be stepped in turn: PlayRun in steps. A run for another course or that the
// course cannot play is refused at once (Outcome says why).
class RunPlayback {
  public:
    // `run` must outlive the playback; with `trace`, every physics tick adds
    // its line to it.
    RunPlayback(const CourseModel& course, const Run& run, TickTrace* trace = nullptr);
    ~RunPlayback();
    RunPlayback(const RunPlayback&) = delete;
    RunPlayback& operator=(const RunPlayback&) = delete;

    // Plays the run's next frame; false, playing none, once the run has
    // ended, its frames ran out or it was refused.
    bool Step();
    RunOutcome Outcome() const;
    // The session it plays in; none when the run was refused.
    PlaySession* session() { return _session.get(); }

  private:
    const Run& _run;
    std::unique_ptr<PlaySession> _session;
    RunOutcome _refused;
    size_t _next = 1;  // frame 0 is the build's
};

// Plays `run` on `course` from its build to its end, through the same course,
// car, rules and input handling a player uses. A run for another course or that
// the course cannot play is refused (played false, error set). With `trace`,
// every physics tick of the run adds its line to it.
RunOutcome PlayRun(const CourseModel& course, const Run& run, TickTrace* trace = nullptr);

}  // namespace dg
