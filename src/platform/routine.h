#pragma once
#include <coroutine>
#include <cstdint>
#include <memory>

#include "platform/ref.h"

namespace dg {

class Behaviour;

// A resumable task stepped once per frame. Write one as a coroutine that
// returns Routine and waits with
//   co_await NextFrame();        // until the next frame's routine step
//   co_await Seconds(t);         // until t seconds of game clock have passed
//   co_await SomeRoutine(...);   // until that nested routine has finished
// A nested routine starts running inline, so one that finishes at once
// costs no frame.
class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, Frame, Seconds, Child };

    struct promise_type {
        Wait wait = Wait::None;
        double resumeAt = 0;
        Handle child;   // the nested routine being waited for (owned by the awaiter)
        Handle parent;  // who waits for this one

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(o._h) { o._h = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(_h); }
    bool done() const { return !_h || _h.done(); }

    // Runs the routine until it next waits (or finishes). Used by runners.
    void StepFirst();
    // Resumes the innermost waiting routine if its wait is over, and every
    // parent whose child finished. Returns true when the whole routine is done.
    bool Step();

    // The innermost routine's wait, for a world snapshot that puts a
    // routine of a fresh world where this one stands.
    Wait leafWait() const;
    double leafResumeAt() const;
    void SetLeafResumeAt(double at);

    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && { return Awaiter{_h}; }

  private:
    Handle _h;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::Wait::Frame;
    }
    void await_resume() const noexcept {}
};

struct Seconds {
    double seconds;
    explicit Seconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// A routine started on a behaviour (or on the scene with no owner).
struct RoutineTask {
    Routine routine;
    Behaviour* owner = nullptr;
    uint64_t id = 0;
    bool finished = false;
    bool stopRequested = false;
    bool running = false;
};

// What StartRoutine returns: lets the caller test or stop the routine.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> t) : _task(std::move(t)) {}
    bool IsRunning() const;
    void Stop();  // safe from inside the routine itself
    // The routine's id in its scene (0 once it is gone).
    uint64_t id() const;
    explicit operator bool() const { return IsRunning(); }

  private:
    std::weak_ptr<RoutineTask> _task;
};

// Waits, one frame at a time, until `handle` is no longer running.
Routine WaitFor(RoutineHandle handle);

}  // namespace dg
