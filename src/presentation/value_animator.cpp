/*
 * Plays queued moves of one float, one step at a time. Set and To switch the component on, OnFrame
 * carries value from lastValue to the front step's target, and an empty queue switches it off
 * again.
 */
#include "presentation/value_animator.h"

#include <cmath>
#include <limits>

#include "platform/game_clock.h"
#include "platform/node.h"

namespace dg {

namespace {
constexpr double kPiD = 3.14159265358979323846;
}

ValueAnimator::ValueAnimator() {
    _hooks = kFrameHook;
    SetEnabled(false);  // off until the first move
}

ValueAnimator* ValueAnimator::Create(Node& node) {
    return node.AddBehaviour<ValueAnimator>();
}

void ValueAnimator::Set(float newValue) {
    SetEnabled(true);
    isAnimating = true;
    value = lastValue = newValue;
    _steps.clear();
}

void ValueAnimator::To(float targetValue, float timeToGetThere, bool clearQueue, float delay,
                       EasingFunction function) {
    if (clearQueue) {
        // The new move starts from the value shown now, so cutting a move short causes no jump.
        lastValue = value;
        _steps.clear();
    }
    SetEnabled(true);
    isAnimating = true;
    _steps.push_back({targetValue, timeToGetThere, delay, std::move(function)});
    // Restarts the clock of the head step, even when the new one is only appended.
    timeStart = GameClock::TimePrecise();
}

void ValueAnimator::ToWithSpeed(float target, float speed, bool clearQueue, float delay,
                                EasingFunction function) {
    SetEnabled(true);
    isAnimating = true;
    float time = speed == 0 ? 1.0f : std::fabs(target - value) / speed;
    To(target, time, clearQueue, delay, std::move(function));
}

void ValueAnimator::Clear() {
    lastValue = value;
    _steps.clear();
}

void ValueAnimator::OnFrame() {
    // The frame that finishes the last step leaves isAnimating true, so an owner polling it can
    // still apply the final value before this branch clears it.
    if (_steps.empty()) {
        isAnimating = false;
        SetEnabled(false);
        return;
    }
    const ValueAnimatorStep& s = _steps.front();
    double now = GameClock::TimePrecise();
    double elapsed = now - timeStart;
    // Clock rounding must neither end a wait nor a step one tick early.
    if (elapsed > s.delay + 1e-6) {
        // Infinity ends a step without duration on the first frame past its delay.
        double t =
            s.time > 0 ? (elapsed - s.delay) / s.time : std::numeric_limits<double>::infinity();
        if (t > 1 + 1e-6) {
            // s refers to the queue's front, so its value is read before pop_front destroys it.
            // The next step counts from this frame.
            value = lastValue = s.value;
            _steps.pop_front();
            timeStart = now;
        } else {
            double k = std::min(t, 1.0);
            // The default ease is half a cosine wave: k = 0.25 gives about 0.146 and k = 0.5 gives
            // 0.5.
            double e =
                s.function ? s.function(static_cast<float>(k)) : (1 - std::cos(kPiD * k)) / 2;
            value = static_cast<float>(lastValue + (s.value - lastValue) * e);
        }
    }
    isAnimating = true;
}

}  // namespace dg
