#include "play/ghost.h"

#include "course/course.h"
#include "driving/car.h"
#include "platform/node.h"
#include "play/run_time.h"

namespace dg {

std::unique_ptr<Ghost> Ghost::Race(const CourseModel& course, const Run& run, std::string& error) {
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
    return ghost;
}

Ghost::Ghost(const CourseModel& course, const Run& run)
    : _run(run),
      _session(std::make_unique<PlaySession>(course, SessionStart::Of(run))),
      _fight(course.isFight),
      _elapsed(RunElapsed(run)) {
    if (driving::Car* car = _session->car())
        _markToken = car->onSkidMark.Connect([this](Vec2 at) { _marks.push_back(at); });
    if (_run.tapFrame == 0) _session->TapNow();
}

Ghost::~Ghost() = default;

void Ghost::StepRecorded() {
    if (_next >= _run.frames() || _session->ended()) return;
    _session->Frame(_run.pointer[_next], _run.frameDeltas[_next]);
    ++_next;
}

void Ghost::Wait() {
    if (!_started && _next < _run.tapFrame) StepRecorded();
}

void Ghost::Go() {
    if (_started) return;
    _started = true;
    while (_next <= _run.tapFrame && _next < _run.frames()) StepRecorded();
}

void Ghost::Frame() {
    if (_started) StepRecorded();
}

bool Ghost::ended() const {
    return _session->ended() || _next >= _run.frames();
}

bool Ghost::won() const {
    return _session->world().phase() == PlayWorld::Phase::Won;
}

int Ghost::bossHP() const {
    return _session->world().bossHP();
}

Vec2 Ghost::position() const {
    const driving::Car* car = _session->car();
    return car ? car->node().WorldPosition().xy() : Vec2{};
}

float Ghost::heading() const {
    const driving::Car* car = _session->car();
    return car ? car->node().localRotation : 0;
}

std::vector<Vec2> Ghost::TakeSkidMarks() {
    std::vector<Vec2> marks;
    marks.swap(_marks);
    return marks;
}

}  // namespace dg
