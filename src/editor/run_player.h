#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "course/course_model.h"
#include "course/run_file.h"
#include "platform/math.h"

namespace dg {

class Course;
class CourseEditor;
class Loop;
class Scene;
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

// A course played headless inside a CourseEditor, the way every host plays
// it: a scene of its own with the game's course and driving content, the
// editor built on the course and moved to pre-play, and the player's input
// fed frame by frame. The game clock, screen size and input are the
// process's own: a session saves them and puts them back when it ends.
// Puts one recorded pointer sample into the input as the frame's own input;
// `last` is the sample of the frame before (a touch goes on or ends).
void FeedPointerSample(const PointerSample& p, const PointerSample& last);

class PlaySession {
  public:
    PlaySession(const CourseModel& course, const SessionStart& start);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // False when the course cannot be played (no start); `error` says why.
    bool ready() const { return _ready; }
    const std::string& error() const { return _error; }
    // The identity of the course as the editor plays it.
    uint64_t courseId() const { return _courseId; }

    // For a run that tapped in the frame of the build itself.
    void TapNow();
    // One frame with this pointer for this long.
    void Frame(const PointerSample& pointer, float delta);
    // The run has ended (won, lost or stopped).
    bool ended() const;
    bool tapped() const;
    int framesPlayed() const { return _frames; }

    CourseEditor& editor() { return *_editor; }
    driving::Car* car() const;
    Course* course() const;
    // The recording of the run just played (the editor's own).
    const Run* run() const;

    RunOutcome Outcome() const;

  private:
    struct Saved;
    std::unique_ptr<Saved> _saved;
    std::unique_ptr<Scene> _scene;
    std::unique_ptr<Loop> _loop;
    class Host;
    std::unique_ptr<Host> _host;
    std::unique_ptr<CourseEditor> _editor;
    bool _ready = false;
    std::string _error;
    uint64_t _courseId = 0;
    int _frames = 0;
    int _tapAt = -1;
    PointerSample _last;
};

// A mouse pointer, held or not, that steers at `control` (-1 full right to
// 1 full left) on a screen `width` pixels wide: the car's steering zone
// read backwards. Its height on the screen is `y`.
PointerSample SteeringPointer(float control, bool held, int width, float y = 100);

// Plays `run` on `course` from its build to its end, through the same editor,
// car and input handling a player uses. A run for another course or that
// the course cannot play is refused (played false, error set).
RunOutcome PlayRun(const CourseModel& course, const Run& run);

}  // namespace dg
