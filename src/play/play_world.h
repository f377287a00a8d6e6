#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "course/course_model.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/signal.h"
#include "platform/sim_context.h"
#include "play/run_recorder.h"
#include "play/run_rules.h"

namespace dg {

class Course;
class Loop;
class Node;
class Scene;
class TickTrace;
struct Assets;
namespace driving {
class Car;
}

// Whether the course has a start to drive from (data from outside the
// editor may lack one).
bool CourseHasStart(const CourseModel& course);

// One run's world: the course built for play, the car, the rules that end
// the run and the recording of it, with the clock, input, random source,
// screen and scene they run on (a SimContext). A world of its own
// (Home::Own) has all of those to itself and shares nothing with another
// world, so several can be stepped interleaved or on threads of their own;
// the world a screen shows (Home::Hosted) lives in the context and scene of
// the game that hosts it.
class PlayWorld {
  public:
    enum class Home { Own, Hosted };
    enum class Phase { Empty, Waiting, Running, Won, Lost };

    // How an own world starts: its screen (steering reads its width), the
    // pointer, and the clock where a recorded run found it.
    struct Setup {
        int screenWidth = 720, screenHeight = 1280;
        bool mouse = false;  // a mouse is present (else the pointer is a finger)
        std::optional<double> startTime, startPhysicsTime;
        // Its asset table; none: the course and driving content alone.
        Assets* assets = nullptr;
    };

    explicit PlayWorld(Home home);
    PlayWorld(Home home, const Setup& setup);
    ~PlayWorld();
    PlayWorld(const PlayWorld&) = delete;
    PlayWorld& operator=(const PlayWorld&) = delete;

    // Makes an own world this thread's current one (its context, its asset
    // table) while it lives; a hosted world is current already.
    class Enter {
      public:
        explicit Enter(PlayWorld& world);
        ~Enter();
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;

      private:
        std::optional<SimContext::Scope> _scope;
        Assets* _previousAssets = nullptr;
        bool _own = false;
    };

    Home home() const { return _home; }
    SimContext& context() { return *_contextPtr; }
    Scene& scene() { return *_scene; }
    // An own world's loop; a hosted world is stepped by its host's.
    Loop* loop() { return _loop.get(); }
    // One frame of an own world, with this frame's input already fed.
    void Step(float delta);
    // An own world writes a line to `trace` after every physics tick from
    // now on (null: no more); the trace must outlive the world or be unset.
    void SetTrace(TickTrace* trace);

    // --- The run ---
    // Builds `played` for play with the random source reseeded to `seed`
    // (the fight bands' order follows from it) and starts recording; returns
    // where the car starts.
    Vec2 BuildCourse(const CourseModel& played, uint32_t seed);
    // Builds `played` in an empty world as it stands, on the random source
    // as it is and with nothing recorded: a practice band that its host
    // plays by hand (the tutorial). Returns where the car starts.
    Vec2 BuildPractice(const CourseModel& played);
    // The car on the start, still, waiting for the tap.
    void SpawnCar(Vec2 start);
    void Tap();
    // Once a frame, before the host reads its input: what a run that ended
    // inside a physics step left to do, and the frame's input recorded.
    void BeginFrame();
    // Whether the rules end the running run in this frame.
    RunRules::Verdict Judge() const;
    // Stands a running run still from the next frame on (its clock, its
    // time limit, its pieces, the recording) and lets it go on: the frames
    // in between are no part of the run, which replays as if unpaused.
    void Pause();
    void Resume();
    bool paused() const { return _paused; }
    // Ends the running run: recorded, the car told, the course stilled.
    void End(bool won);
    // Drops the course and the car and what they left in the scene.
    void Clear();

    Phase phase() const { return _phase; }
    // The identity of the course last built (CourseIdentity).
    uint64_t courseId() const { return _courseId; }
    Course* course() const;
    driving::Car* car() const;
    RunRecorder& recorder() { return _recorder; }
    const RunRecorder& recorder() const { return _recorder; }
    RunRules& rules() { return _rules; }
    const RunRules& rules() const { return _rules; }
    float TimeLeft() const;
    float endTimeLeft() const { return _endTimeLeft; }
    int bossHP() const;

    // The car crashed or reached the finish while running; the host decides.
    Signal<> onCarDeath, onCarWin;

  private:
    // Saves and restores the run's state for a snapshot.
    friend class PlaySession;
    void PauseAll();
    void PauseBodies();
    // Where the car starts on the course just built.
    Vec2 StartOf(const CourseModel& played) const;
    // Whether a behaviour is the run's: the course, the car, what they shot.
    bool OwnsNode(const Node& node) const;
    void DropPause();
    // The scene the run is in: an own world's, or the host's current one.
    Scene* RunScene() const;

    Home _home;
    std::unique_ptr<SimContext> _context;  // an own world's
    SimContext* _contextPtr = nullptr;
    Assets* _assets = nullptr;
    std::unique_ptr<Scene> _ownScene;
    Scene* _scene = nullptr;
    std::unique_ptr<Loop> _loop;

    Phase _phase = Phase::Empty;
    uint64_t _courseId = 0;
    Ref<Course> _course;
    Ref<driving::Car> _car;
    Signal<>::Token _deathToken, _winToken;
    RunRecorder _recorder;
    RunRules _rules;
    float _endTimeLeft = 0;
    bool _pauseBodiesPending = false;
    bool _paused = false;
    // Cleared on destruction: a car signal that outlives the world is ignored.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace dg
