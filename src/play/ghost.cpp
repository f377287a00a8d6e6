/*
 * Replays a recorded run in its own PlaySession and keeps the state the player is to see. Race
 * checks the run and builds the ghost; the host then calls Wait while the player waits, Go at the
 * tap and Frame after it. All three advance through StepRecorded, which takes a frame from the
 * worker or plays it on the spot. With a worker running, the session and _newMarks belong to its
 * thread, so the accessors read only the _shown copy.
 */
#include "play/ghost.h"

#include "course/course.h"
#include "driving/car.h"
#include "platform/node.h"
#include "play/run_time.h"

namespace dg {

std::unique_ptr<Ghost> Ghost::Race(const CourseModel& course, const Run& run, std::string& error,
                                   GhostStepping stepping) {
    // PlayFrame indexes `pointer` by frame, and Go needs a tap that lies within the run.
    if (run.frames() == 0 || run.pointer.size() != run.frames() || run.tapFrame >= run.frames()) {
        error = "the run holds no frames to play";
        return nullptr;
    }
    std::unique_ptr<Ghost> ghost(new Ghost(course, run));
    if (!ghost->_session->ready()) {
        error = ghost->_session->error();
        return nullptr;
    }
    if (ghost->_session->courseId() != run.courseId) {
        error = "the run was recorded on another course";
        return nullptr;
    }
    // Started last, because the checks above read the session, which the worker then uses on its
    // own thread.
    if (stepping == GhostStepping::Worker) {
        Ghost* g = ghost.get();
        g->_worker = std::make_unique<GhostWorker>([g](size_t i) { return g->PlayFrame(i); },
                                                   g->_next, g->_run.frames(), g->_run.tapFrame);
    }
    return ghost;
}

// Leaves frame 0 as the shown state without stepping the session, which is why _next starts at 1.
// A run tapped at frame 0 taps here.
Ghost::Ghost(const CourseModel& course, const Run& run)
    : _run(run),
      _session(std::make_unique<PlaySession>(course, SessionStart::Of(run))),
      _fight(course.isFight),
      _elapsed(RunElapsed(run)) {
    if (driving::Car* car = _session->car())
        _markToken = car->onSkidMark.Connect([this](Vec2 at) { _newMarks.push_back(at); });
    if (_run.tapFrame == 0) _session->TapNow();
    _shown = Now();
    _marks = std::move(_shown.marks);
}

// The worker reads `this` until it stops: it goes first.
Ghost::~Ghost() {
    _worker.reset();
}

// Swapping empties _newMarks, so each mark lands in exactly one frame.
GhostFrame Ghost::Now() {
    GhostFrame now;
    if (const driving::Car* car = _session->car()) {
        now.position = car->node().WorldPosition().xy();
        now.heading = car->node().localRotation;
    }
    now.bossHP = _session->world().bossHP();
    now.ended = _session->ended();
    now.won = _session->world().phase() == PlayWorld::Phase::Won;
    now.marks.swap(_newMarks);
    return now;
}

GhostFrame Ghost::PlayFrame(size_t i) {
    _session->Frame(_run.pointer[i], _run.frameDeltas[i]);
    return Now();
}

// With a worker this blocks until the next frame is ready. Marks pile up in _marks, so a host that
// collects them rarely loses none.
bool Ghost::StepRecorded() {
    if (_next >= _run.frames() || _shown.ended) return false;
    std::optional<GhostFrame> frame;
    if (_worker)
        frame = _worker->Take();
    else
        frame = PlayFrame(_next);
    if (!frame) return false;
    _shown = std::move(*frame);
    _marks.insert(_marks.end(), _shown.marks.begin(), _shown.marks.end());
    _shown.marks.clear();
    ++_next;
    return true;
}

// With the tap at frame 3 it shows frames 1 and 2, then holds; Go plays whatever is left up to and
// including 3.
void Ghost::Wait() {
    if (!_started && _next < _run.tapFrame) StepRecorded();
}

void Ghost::Go() {
    if (_started) return;
    _started = true;
    while (_next <= _run.tapFrame && StepRecorded()) {
    }
}

void Ghost::Frame() {
    if (_started) StepRecorded();
}

bool Ghost::ended() const {
    return _shown.ended || _next >= _run.frames();
}

// Finish joins the thread, so the session can be read here. Frames already queued can still be
// shown.
PlaySession& Ghost::session() {
    if (_worker) _worker->Finish();
    return *_session;
}

std::vector<Vec2> Ghost::TakeSkidMarks() {
    std::vector<Vec2> marks;
    marks.swap(_marks);
    return marks;
}

}  // namespace dg
