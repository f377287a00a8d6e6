/*
 * Plays a course outside the app's own loop, with pointer samples in place of a real player. A
 * session saves the process-wide clock, input, screen size and asset table, sets up its own,
 * drives a course editor one frame at a time and puts the saved state back when it is destroyed.
 * Since that state is shared, sessions that overlap in time must be nested. Construction ends
 * either ready or with an error text, which the outcome then carries. Replaying a recorded run
 * uses the same path: start conditions, tap, samples with their frame times, outcome.
 */
#include "editor/run_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "course/course.h"
#include "course/course_templates.h"
#include "course/entities.h"
#include "driving/car.h"
#include "driving/driving_templates.h"
#include "driving/standalone_content.h"
#include "editor/course_editor.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "services/assets.h"

namespace dg {

namespace {

// The course and driving content a session plays with, built once.
Assets& SessionAssets() {
    // The order counts: the standalone content comes first because the driving templates are
    // registered from the entity table, which is dereferenced here.
    static Assets* assets = [] {
        driving::EnsureStandaloneContent();
        RegisterCourseLayers();
        auto* a = new Assets;  // lives as long as the process, like the game's table
        driving::RegisterDrivingTemplates(*Entities::entities, *a);
        RegisterCourseAssets(*a);
        return a;
    }();
    return *assets;
}

std::string Number(double v) {
    // JSON has no way to write infinity or NaN, so they become null. Nine significant digits are
    // enough to read a float back exactly.
    if (!std::isfinite(v)) return "null";
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// The state of the process a session borrows.
struct Borrowed {
    GameClock::Saved clock{};
    std::shared_ptr<const Input::Saved> input;
    int width = 0, height = 0;
    Assets* assets = nullptr;
};

}  // namespace

struct PlaySession::Saved : Borrowed {};

// Answers no to each optional feature, so the editor runs with neither rating nor editing. The one
// thing it remembers is a request to stop, which ended() and Outcome() read.
class PlaySession::Host : public ICourseEditorDelegate {
  public:
    bool stopped = false;
    void HandleStopDuringRun() override { stopped = true; }
    void HandleContinueAfterRun() override {}
    void HandleRetryAfterRun() override {}
    bool SkipCelebration() override { return false; }
    void HandleSubmit() override {}
    void HandleExit() override {}
    bool EnableSubmitAndExit() override { return false; }
    bool EnableRating() override { return false; }
    bool ShowEditTutorial() override { return false; }
    bool EnableEditing() override { return false; }
};

std::string RunOutcome::ToJson() const {
    if (!played) return "{\"played\":false}";
    std::string j = "{\"played\":true";
    j += ",\"won\":" + std::string(won ? "true" : "false");
    j += ",\"finished\":" + std::string(finished ? "true" : "false");
    j += ",\"reason\":\"" + reason + "\"";
    // Time left is null for an untimed course and boss health is null outside a fight, so a reader
    // can tell "does not apply" from 0.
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
    // The first sample decides between mouse and touch; a run without samples starts with no
    // mouse.
    s.mouse = !run.pointer.empty() && run.pointer[0].present() && !run.pointer[0].touch();
    s.startTime = run.startTime;
    s.startPhysicsTime = run.startPhysicsTime;
    return s;
}

PlaySession::PlaySession(const CourseModel& course, const SessionStart& start)
    : _saved(std::make_unique<Saved>()), _host(std::make_unique<Host>()) {
    // Everything is saved before the first change below, and the destructor relies on that even
    // when construction stops early with an error.
    _saved->clock = GameClock::Save();
    _saved->input = Input::Save();
    _saved->width = Screen::width();
    _saved->height = Screen::height();
    _saved->assets = Assets::assets;

    Assets::assets = &SessionAssets();
    Screen::Set(start.screenWidth, start.screenHeight);
    Input::Reset();
    Input::SetMousePresent(start.mouse);
    GameClock::Reset();
    GameClock::SetFixedDeltaTime(0.02f);
    GameClock::SetMaximumDeltaTime(1.0f / 3.0f);
    _scene = std::make_unique<Scene>();
    _loop = std::make_unique<Loop>(*_scene);
    if (start.startTime && start.startPhysicsTime) {
        // Where the recording's clock stood; the loop had not yet spent the rest.
        GameClock::Restore(*start.startTime, *start.startPhysicsTime);
        // The time that had passed but was not yet simulated. With a clock at 10.013 and physics
        // at 10.000, 0.013 seconds carry over, so the first physics step falls in the same frame
        // as in the recording.
        _loop->SetAccumulator(*start.startTime - *start.startPhysicsTime);
    }

    // Validation and play work on a copy, so the caller's course stays as it was.
    CourseModel played = course;
    if (!played.Validate(*Entities::entities)) {
        _error = std::string("the course is invalid: ") + played.InvalidReason();
        return;
    }
    _editor = std::make_unique<CourseEditor>(_host.get(), played, BackgroundModel{}, nullptr);
    // Set before the editor leaves its first state, so that the run to come starts with this seed.
    _editor->SetNextRunSeed(start.seed);
    _editor->ToPrePlay();
    if (_editor->state() != CourseEditor::PRE_PLAY) {
        _error = "the course has no start, so it cannot be played";
        return;
    }
    // What the build left for removal goes at the end of its frame.
    _scene->FlushDestroyed();
    _courseId = CourseIdentity(_editor->save());
    _ready = true;
}

PlaySession::~PlaySession() {
    // Teardown runs from user to used: the editor, then the loop, which was built on the scene,
    // then the scene. The globals are given back last, so all of this still sees the session's own
    // clock, input and assets.
    if (_editor) _editor->Dispose();
    _editor.reset();
    _loop.reset();
    _scene.reset();
    Input::Load(_saved->input);
    GameClock::Load(_saved->clock);
    Screen::Set(_saved->width, _saved->height);
    Assets::assets = _saved->assets;
}

// Starts play without running a frame. Called before the first frame it sets `_tapAt` to 0.
void PlaySession::TapNow() {
    if (!_ready) return;
    _editor->ToPlayMode();
    if (tapped() && _tapAt < 0) _tapAt = _frames;
}

void FeedPointerSample(const PointerSample& p, const PointerSample& last) {
    const Vec2 at{p.x, p.y};
    // Input works with changes while samples hold states, so the sample before is needed to tell a
    // finger's first contact from a move or a lift.
    const bool wasTouch = last.touch() && last.held();
    if (p.touch()) {
        Input::SetMousePresent(false);
        if (p.held())
            wasTouch ? Input::TouchMove(0, at) : Input::TouchBegin(0, at);
        else if (wasTouch) {
            // The finger is moved to its last position before it is lifted, so the lift happens
            // where the sample says.
            Input::TouchMove(0, at);
            Input::TouchEnd(0);
        }
    } else {
        // A change from touch to mouse must end the old touch, or it would stay down.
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
    // Must come before the sample is fed, so that the new presses belong to this frame and are
    // seen by the loop.
    Input::BeginFrame();
    FeedPointerSample(p, _last);
    _last = p;
    _loop->Frame(delta);
    ++_frames;
    if (tapped() && _tapAt < 0) _tapAt = _frames;
}

bool PlaySession::tapped() const {
    return _ready && _editor->state() != CourseEditor::PRE_PLAY;
}

bool PlaySession::ended() const {
    // A session that never became ready counts as ended, so a loop that waits for the end does not
    // run forever.
    if (!_ready) return true;
    switch (_editor->state()) {
        case CourseEditor::PRE_PLAY:
        case CourseEditor::PLAY_MODE:
            return _host->stopped;
        default:
            return true;
    }
}

driving::Car* PlaySession::car() const {
    return _editor ? _editor->car() : nullptr;
}

Course* PlaySession::course() const {
    return _editor ? _editor->course() : nullptr;
}

const Run* PlaySession::run() const {
    return _editor ? _editor->LastRun() : nullptr;
}

RunOutcome PlaySession::Outcome() const {
    RunOutcome o;
    if (!_ready) {
        o.error = _error;
        return o;
    }
    o.played = true;
    const CourseEditor::State state = _editor->state();
    o.finished = state == CourseEditor::SUCCESS || state == CourseEditor::SUCCESS_BOSS_ANIMATION ||
                 state == CourseEditor::FAILURE;
    o.won = o.finished && _editor->LastRunIsSuccess();
    o.fight = _editor->isFight();
    o.timed = _editor->useDuration();
    // Once the run is over the stored time is used, because the live one depends on a clock that
    // can go on.
    o.timeLeft = o.finished ? _editor->runTimeLeft() : _editor->TimeLeft();
    o.bossHP = Course::bossHP;
    // A lost run counts as out of time only if the time left is below zero, the same strict test
    // that ends it in the editor. Other failures are reported as a crash.
    if (o.won)
        o.reason = o.fight ? "boss" : "finish";
    else if (o.finished)
        o.reason = o.timed && o.timeLeft < 0 ? "out of time" : "crash";
    else
        o.reason = _host->stopped ? "stopped" : "unfinished";
    o.waitFrames = _tapAt < 0 ? _frames : _tapAt;
    // The frame of the tap counts as played. With 100 frames and a tap at 11 there are 11 frames
    // of waiting and 90 of play.
    o.frames = _tapAt < 0 ? 0 : _frames - _tapAt + 1;
    if (const driving::Car* c = car()) {
        o.carPosition = c->node().WorldPosition().xy();
        o.carHeading = c->node().localRotation;
    }
    if (const Run* r = run()) o.seed = r->seed;
    return o;
}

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
    p.x = w * 0.5f - c * driving::Car::SCREEN_AREA * w / 2;
    return p;
}

RunOutcome PlayRun(const CourseModel& course, const Run& run) {
    RunOutcome refused;
    // The loop below reads one sample and one frame time per index, so a count that does not match
    // is refused before a session is built.
    if (run.frames() == 0 || run.pointer.size() != run.frames() || run.tapFrame >= run.frames()) {
        refused.error = "the run holds no frames to play";
        return refused;
    }
    PlaySession session(course, SessionStart::Of(run));
    if (!session.ready()) return session.Outcome();
    if (session.courseId() != run.courseId) {
        refused.error = "the run was recorded on another course (its course id is " +
                        CourseIdText(run.courseId) + ", this course's is " +
                        CourseIdText(session.courseId()) + ")";
        return refused;
    }
    // The recording was already in play at its first frame, so the start is made by hand.
    if (run.tapFrame == 0) session.TapNow();
    // Begins at 1 because sample 0 describes the state at the start; it was only used to choose
    // between mouse and touch.
    for (size_t i = 1; i < run.frames() && !session.ended(); ++i)
        session.Frame(run.pointer[i], run.frameDeltas[i]);
    RunOutcome o = session.Outcome();
    o.seed = run.seed;
    return o;
}

}  // namespace dg
