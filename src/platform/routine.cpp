#include "platform/routine.h"

#include "platform/game_clock.h"
#include "platform/log.h"

namespace dg {

void Routine::promise_type::unhandled_exception() {
    Log::Error("a routine ended with an exception");
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        _h = o._h;
        o._h = {};
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();
}

void Seconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = Routine::Wait::Seconds;
    h.promise().resumeAt = GameClock::TimePrecise() + seconds;
}

bool Routine::Awaiter::await_suspend(Handle parent) {
    // Run the child inline: if it finishes at once the parent goes on
    // without suspending (and without growing the stack).
    child.promise().parent = parent;
    child.promise().wait = Wait::None;
    child.resume();
    if (child.done()) return false;
    parent.promise().wait = Wait::Child;
    parent.promise().child = child;
    return true;
}

void Routine::StepFirst() {
    if (_h && !_h.done()) _h.resume();
}

namespace {
bool Ready(const Routine::promise_type& p) {
    switch (p.wait) {
        case Routine::Wait::None:
        case Routine::Wait::Frame:
            return true;
        // A tiny tolerance keeps sums of frame deltas from missing by one frame.
        case Routine::Wait::Seconds:
            return GameClock::TimePrecise() + 1e-9 >= p.resumeAt;
        case Routine::Wait::Child:
            return false;
    }
    return false;
}
}  // namespace

bool Routine::Step() {
    if (!_h || _h.done()) return true;
    Handle leaf = _h;
    while (leaf.promise().wait == Wait::Child && leaf.promise().child) leaf = leaf.promise().child;
    if (!Ready(leaf.promise())) return false;
    leaf.promise().wait = Wait::None;
    leaf.resume();
    // Each finished child lets its parent go on in the same step.
    while (leaf.done() && leaf != _h) {
        Handle parent = leaf.promise().parent;
        parent.promise().wait = Wait::None;
        parent.promise().child = {};
        parent.resume();
        leaf = parent;
    }
    return _h.done();
}

namespace {
Routine::Handle Leaf(Routine::Handle h) {
    while (h && h.promise().wait == Routine::Wait::Child && h.promise().child)
        h = h.promise().child;
    return h;
}
}  // namespace

Routine::Wait Routine::leafWait() const {
    return _h && !_h.done() ? Leaf(_h).promise().wait : Wait::None;
}

double Routine::leafResumeAt() const {
    return _h && !_h.done() ? Leaf(_h).promise().resumeAt : 0;
}

void Routine::SetLeafResumeAt(double at) {
    if (_h && !_h.done()) Leaf(_h).promise().resumeAt = at;
}

bool RoutineHandle::IsRunning() const {
    auto t = _task.lock();
    return t && !t->finished && !t->stopRequested;
}

uint64_t RoutineHandle::id() const {
    auto t = _task.lock();
    return t ? t->id : 0;
}

void RoutineHandle::Stop() {
    auto t = _task.lock();
    if (!t || t->finished) return;
    t->stopRequested = true;
    // Destroying a coroutine that is on the stack is not allowed: a running
    // task is released by its runner once it has suspended.
    if (!t->running) {
        t->finished = true;
        t->routine = Routine();
    }
}

Routine WaitFor(RoutineHandle handle) {
    while (handle.IsRunning()) co_await NextFrame();
}

}  // namespace dg
