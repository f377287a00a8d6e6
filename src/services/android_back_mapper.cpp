#include "services/android_back_mapper.h"

#include "platform/behaviour.h"
#include "platform/game_clock.h"
#include "platform/input.h"

namespace dg {

namespace {
std::function<bool()>& Shield() {
    static std::function<bool()> held;
    return held;
}

bool Held() {
    return Shield() && Shield()();
}

Routine BackRoutine(std::function<void()> action) {
    // The press that led here (if any) belongs to the previous handler, so
    // the first frame to answer is the next one; and one check per frame,
    // however often the routine is stepped in it.
    int64_t lastChecked = GameClock::FrameCount();
    for (;;) {
        if (GameClock::FrameCount() != lastChecked) {
            lastChecked = GameClock::FrameCount();
            // An open popup owns the back key; the screen behind waits.
            const bool back =
                Input::GetKeyDown(Key::Escape) || Input::GetPadButtonDown(PadButton::B);
            if (back && !Held()) action();
        }
        co_await NextFrame();
    }
}
}  // namespace

void AndroidBackMapper::SetShield(std::function<bool()> held) {
    Shield() = std::move(held);
}

void AndroidBackMapper::Map(Behaviour* owner, std::function<void()> action) {
    if (_ctx) _routine.Stop();
    _ctx = Ref<Behaviour>(owner);
    _routine = owner->StartRoutine(BackRoutine(std::move(action)));
}

}  // namespace dg
