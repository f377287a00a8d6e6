#pragma once
#include "platform/clock_state.h"
#include "platform/input_state.h"
#include "platform/random.h"
#include "platform/screen_state.h"

namespace dg {

class Scene;
class SimContext;

namespace detail {
// The context this thread runs; null means the thread's own default one.
extern constinit thread_local SimContext* tCurrentContext;
}  // namespace detail

// Everything one simulation reads and writes that the code reaches without
// being handed it: the clock, the input of this frame, the screen size that
// steering reads, the random source and the current scene. A world owns one;
// the game's own runs on the main thread's default context. Two contexts
// share nothing, so two worlds can be stepped interleaved on one thread (each
// inside its Scope) or on threads of their own.
class SimContext {
  public:
    SimContext() = default;
    SimContext(const SimContext&) = delete;
    SimContext& operator=(const SimContext&) = delete;

    ClockState clock;
    InputState input;
    ScreenState screen;
    Random random{1};
    Scene* scene = nullptr;
    // False for worlds nobody hears (replays, checks, ghosts): they play no
    // sound, and touch no audio state shared with the game.
    bool audible = true;

    static SimContext& Current() {
        SimContext* c = detail::tCurrentContext;
        return c ? *c : ThreadDefault();
    }

    // Makes `context` this thread's current one until the scope ends.
    class Scope {
      public:
        explicit Scope(SimContext& context) : _previous(detail::tCurrentContext) {
            detail::tCurrentContext = &context;
        }
        ~Scope() { detail::tCurrentContext = _previous; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        SimContext* _previous;
    };

  private:
    static SimContext& ThreadDefault();
};

}  // namespace dg
