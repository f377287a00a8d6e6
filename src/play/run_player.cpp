/*
 * Plays a course in a world of its own, one frame per pointer sample, and reports how it went. A
 * PlaySession checks and builds the course; each Frame feeds the sample to the input and steps the
 * loop, where a routine started by the session judges the run and looks for the starting tap.
 * RunPlayback drives such a session with the samples and frame times of a recorded run, and
 * PlayRun does so to the end in one call.
 */
#include "play/run_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "course/clone_utility.h"
#include "course/course.h"
#include "course/entities.h"
#include "driving/car.h"
#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "play/start_tap.h"

namespace dg {

namespace {

// JSON has no infinity or NaN, so these become null. Nine significant digits are enough to tell
// any two floats apart.
std::string Number(double v) {
    if (!std::isfinite(v)) return "null";
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// Carries the session's routine, which reads each frame's input.
class SessionRoutine : public Behaviour {
  public:
    SessionRoutine() { _hooks = 0; }
};

}  // namespace

// An outcome that was not played carries its flag alone, without the error text. The reason is
// written without escaping, so it must stay a plain word or phrase like those Outcome sets.
std::string RunOutcome::ToJson() const {
    if (!played) return "{\"played\":false}";
    std::string j = "{\"played\":true";
    j += ",\"won\":" + std::string(won ? "true" : "false");
    j += ",\"finished\":" + std::string(finished ? "true" : "false");
    j += ",\"reason\":\"" + reason + "\"";
    j += ",\"timeLeft\":" + (timed ? Number(timeLeft) : std::string("null"));
    j += ",\"bossHP\":" + (fight ? std::to_string(bossHP) : std::string("null"));
    j += ",\"frames\":" + std::to_string(frames);
    j += ",\"waitFrames\":" + std::to_string(waitFrames);
    j += ",\"seed\":" + std::to_string(seed);
    j += ",\"car\":{\"x\":" + Number(carPosition.x) + ",\"y\":" + Number(carPosition.y) +
         ",\"heading\":" + Number(carHeading) + "}}";
    return j;
}

SessionStart SessionStart::Of(const Run& run) {
    SessionStart s;
    s.seed = run.seed;
    s.screenWidth = run.screenWidth;
    s.screenHeight = run.screenHeight;
    // Only the first sample decides: no samples, no pointer present, or a finger all mean no
    // mouse.
    s.mouse = !run.pointer.empty() && run.pointer[0].present() && !run.pointer[0].touch();
    s.startTime = run.startTime;
    s.startPhysicsTime = run.startPhysicsTime;
    return s;
}

// On a refused course the constructor returns early with _error set and _ready false; the session
// can still be used, but its methods then do nothing or report that error.
PlaySession::PlaySession(const CourseModel& course, const SessionStart& start) : _start(start) {
    PlayWorld::Setup setup;
    setup.screenWidth = start.screenWidth;
    setup.screenHeight = start.screenHeight;
    setup.mouse = start.mouse;
    setup.startTime = start.startTime;
    setup.startPhysicsTime = start.startPhysicsTime;
    _world = std::make_unique<PlayWorld>(PlayWorld::Home::Own, setup);
    PlayWorld::Enter enter(*_world);

    // Validation and play work on a copy, so the caller's course stays untouched.
    CourseModel played = CloneUtility::DeepClone(course);
    if (!played.Validate(*Entities::entities)) {
        _error = std::string("the course is invalid: ") + played.InvalidReason();
        return;
    }
    if (!CourseHasStart(played)) {
        _error = "the course has no start, so it cannot be played";
        return;
    }
    // A stored limit above the longest one means none.
    const int duration = std::min<int>(played.duration, CourseModel::MAX_DURATION);
    _fight = played.isFight;
    RunRules& rules = _world->rules();
    // A stored duration at or above the maximum is cut to the maximum and so switches the limit
    // off; anything below it is a real limit.
    rules.useDuration = duration < CourseModel::MAX_DURATION;
    rules.duration = duration;

    // The session's judge runs first in every frame, before anything the
    // course starts, as a host's does.
    Scene& scene = _world->scene();
    // The session is passed as a parameter, not captured: a coroutine keeps its parameters in its
    // own frame, while the captures would die with this temporary lambda.
    scene.CreateNode("SessionRoutine")
        ->AddBehaviour<SessionRoutine>()
        ->StartRoutine([](PlaySession* s) -> Routine {
            for (;;) {
                s->Judge();
                co_await NextFrame();
            }
        }(this));

    const Vec2 at = _world->BuildCourse(played, start.seed);
    _world->SpawnCar(at);
    if (Course* c = _world->course()) c->ClearEditorWidget();
    // With no host to decide, a crash is a loss and reaching the finish a win at once.
    _deathToken = _world->onCarDeath.Connect([this] { _world->End(false); });
    _winToken = _world->onCarWin.Connect([this] { _world->End(true); });
    // What the build left for removal goes at the end of its frame.
    scene.FlushDestroyed();
    _courseId = _world->courseId();
    // Set last, so a Judge that runs during the build returns without touching the unfinished
    // world.
    _ready = true;
}

PlaySession::~PlaySession() = default;

// BeginFrame comes first so that the frame's input is recorded before a tap in it takes effect.
// The phase is read once, so a run tapped in this frame is first judged in the next.
void PlaySession::Judge() {
    if (!_ready) return;
    _world->BeginFrame();
    switch (_world->phase()) {
        case PlayWorld::Phase::Waiting:
            if (StartTapInput()) _world->Tap();
            break;
        case PlayWorld::Phase::Running:
            switch (_world->Judge()) {
                case RunRules::Verdict::OutOfTime:
                    _world->End(false);
                    break;
                case RunRules::Verdict::BossDefeated:
                    _world->End(true);
                    break;
                case RunRules::Verdict::None:
                    break;
            }
            break;
        default:
            break;
    }
}

// Taps without any input. Before the first frame this sets _tapAt to 0, meaning the run began with
// the build and waited no frames.
void PlaySession::TapNow() {
    if (!_ready) return;
    PlayWorld::Enter enter(*_world);
    _world->Tap();
    if (tapped() && _tapAt < 0) _tapAt = _frames;
    if (_frames == 0 && tapped()) _tappedAtBuild = true;
}

// Samples hold states, while touches need events, so the last sample is compared with this one:
// newly held begins a touch, still held moves it, and released moves it to its final place and
// then ends it.
void FeedPointerSample(const PointerSample& p, const PointerSample& last) {
    const Vec2 at{p.x, p.y};
    const bool wasTouch = last.touch() && last.held();
    if (p.touch()) {
        Input::SetMousePresent(false);
        if (p.held())
            wasTouch ? Input::TouchMove(0, at) : Input::TouchBegin(0, at);
        else if (wasTouch) {
            Input::TouchMove(0, at);
            Input::TouchEnd(0);
        }
    } else {
        // A finger that was down must be lifted when the pointer turns into a mouse, or its touch
        // would never end.
        if (wasTouch) Input::TouchEnd(0);
        Input::SetMousePresent(p.present());
        if (p.present()) Input::SetMousePosition(at);
        Input::SetMouseButton(kMouseLeft, p.present() && p.held());
    }
    Input::SetKey(Key::Space, false);
    if (p.flags & PointerSample::START_KEY) Input::SetKey(Key::Space, true);
}

void PlaySession::Frame(const PointerSample& p, float delta) {
    if (!_ready) return;
    PlayWorld::Enter enter(*_world);
    // Opens the input's new frame before the sample goes in, and the sample must be in before the
    // step, whose routine reads it.
    Input::BeginFrame();
    FeedPointerSample(p, _last);
    _last = p;
    if (_frames == 0) _first.emplace(p, delta);
    _world->Step(delta);
    ++_frames;
    if (_frames == 1) _firstFrameNextId = _world->scene().nextId();
    // Checked after the count went up, so a tap in the fifth frame gives 5.
    if (tapped() && _tapAt < 0) _tapAt = _frames;
}

void PlaySession::SetTrace(TickTrace* trace) {
    if (_world) _world->SetTrace(trace);
}

bool PlaySession::tapped() const {
    return _ready && _world->phase() != PlayWorld::Phase::Waiting;
}

// A session that failed to build counts as ended, so a loop waiting for the end stops.
bool PlaySession::ended() const {
    if (!_ready) return true;
    const PlayWorld::Phase phase = _world->phase();
    return phase == PlayWorld::Phase::Won || phase == PlayWorld::Phase::Lost;
}

driving::Car* PlaySession::car() const {
    return _world ? _world->car() : nullptr;
}

Course* PlaySession::course() const {
    return _world ? _world->course() : nullptr;
}

const Run* PlaySession::run() const {
    return _world ? _world->recorder().lastRun() : nullptr;
}

RunOutcome PlaySession::Outcome() const {
    RunOutcome o;
    if (!_ready) {
        o.error = _error;
        return o;
    }
    PlayWorld::Enter enter(*_world);
    o.played = true;
    const PlayWorld::Phase phase = _world->phase();
    o.finished = phase == PlayWorld::Phase::Won || phase == PlayWorld::Phase::Lost;
    o.won = phase == PlayWorld::Phase::Won;
    o.fight = _fight;
    o.timed = _world->rules().useDuration;
    // A finished run uses the value stored by End, an unfinished one the clock as it stands.
    o.timeLeft = o.finished ? _world->endTimeLeft() : _world->TimeLeft();
    o.bossHP = _world->bossHP();
    // Worked out from the final state, since End stores no cause: a loss is put down to time only
    // if a limit applied and had run below zero.
    if (o.won)
        o.reason = o.fight ? "boss" : "finish";
    else if (o.finished)
        o.reason = o.timed && o.timeLeft < 0 ? "out of time" : "crash";
    else
        o.reason = "unfinished";
    o.waitFrames = _tapAt < 0 ? _frames : _tapAt;
    // The tap's own frame counts for both: tapped in frame 5 and now at frame 12 gives 5 waiting
    // and 12 - 5 + 1 = 8 played. Without a tap all frames are waiting.
    o.frames = _tapAt < 0 ? 0 : _frames - _tapAt + 1;
    if (const driving::Car* c = car()) {
        o.carPosition = c->node().WorldPosition().xy();
        o.carHeading = c->node().localRotation;
    }
    if (const Run* r = run()) o.seed = r->seed;
    return o;
}

// Finds the pointer position that steers by `control`, which is limited to -1 to 1. Zero puts the
// pointer in the exact middle.
PointerSample SteeringPointer(float control, bool held, int width, float y) {
    PointerSample p;
    p.flags = PointerSample::PRESENT | (held ? PointerSample::HELD : 0);
    p.y = y;
    const float w = static_cast<float>(width);
    const float magnitude = std::min(1.0f, std::fabs(control));
    if (magnitude <= 0) {
        p.x = w * 0.5f;
        return p;
    }
    // The zone has a dead band of 10 % in its middle.
    const float c = (control > 0 ? 1.0f : -1.0f) * (0.1f + 0.9f * magnitude);
    // Positive control lies left of the middle. At width 720, a control of 0.5 gives c = 0.1 +
    // 0.45 = 0.55, so x is 360 less 198 times SCREEN_AREA.
    p.x = w * 0.5f - c * driving::Car::SCREEN_AREA * w / 2;
    return p;
}

// A run is refused before any frame is played if it has no frames, not exactly one sample per
// frame, or a tap beyond its end. Refusals drop the session and leave the reason in _refused.
RunPlayback::RunPlayback(const CourseModel& course, const Run& run, TickTrace* trace) : _run(run) {
    if (run.frames() == 0 || run.pointer.size() != run.frames() || run.tapFrame >= run.frames()) {
        _refused.error = "the run holds no frames to play";
        return;
    }
    _session = std::make_unique<PlaySession>(course, SessionStart::Of(run));
    if (!_session->ready()) {
        _refused = _session->Outcome();
        _session.reset();
        return;
    }
    // On any other course the recorded input would steer through different ground, so the ids must
    // match exactly.
    if (_session->courseId() != run.courseId) {
        _refused.error = "the run was recorded on another course (its course id is " +
                         CourseIdText(run.courseId) + ", this course's is " +
                         CourseIdText(_session->courseId()) + ")";
        _session.reset();
        return;
    }
    _session->SetTrace(trace);
    // A tap at frame 0 came before the first sample, so no sample can bring it about; later taps
    // come from the samples themselves.
    if (run.tapFrame == 0) _session->TapNow();
}

RunPlayback::~RunPlayback() = default;

// Returns false once the run has ended or the samples are used up; in the second case the outcome
// reads as unfinished.
bool RunPlayback::Step() {
    if (!_session || _session->ended() || _next >= _run.frames()) return false;
    _session->Frame(_run.pointer[_next], _run.frameDeltas[_next]);
    ++_next;
    return true;
}

RunOutcome RunPlayback::Outcome() const {
    if (!_session) return _refused;
    RunOutcome o = _session->Outcome();
    // The session gets a seed only from its recorder's last run, which may be null, so the
    // recorded one is put in.
    o.seed = _run.seed;
    return o;
}

RunOutcome PlayRun(const CourseModel& course, const Run& run, TickTrace* trace) {
    RunPlayback playback(course, run, trace);
    while (playback.Step()) {
    }
    return playback.Outcome();
}

}  // namespace dg
