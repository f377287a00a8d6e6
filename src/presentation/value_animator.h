#pragma once
#include <deque>

#include "platform/behaviour.h"
#include "presentation/easing.h"

namespace dg {

class Node;

// One queued move of a value animator.
struct ValueAnimatorStep {
    float value = 0;          // the target
    float time = 0;           // seconds
    float delay = 0;          // seconds before the move starts
    EasingFunction function;  // empty: the default ease-in-out
};

// Moves one float toward a target over a time. The owner reads `value` in
// its own frame tick while `isAnimating`. An idle animator switches itself
// off and costs nothing per frame.
class ValueAnimator : public Behaviour {
  public:
    ValueAnimator();

    bool isAnimating = false;
    float value = 0;
    float lastValue = 0;
    double timeStart = 0;

    static ValueAnimator* Create(Node& node);

    void Set(float newValue);
    void To(float targetValue, float timeToGetThere, bool clearQueue = true, float delay = 0,
            EasingFunction function = {});
    void ToWithSpeed(float target, float speed, bool clearQueue = true, float delay = 0,
                     EasingFunction function = {});
    void Clear();

    const ValueAnimatorStep* nextStep() const { return _steps.empty() ? nullptr : &_steps.front(); }
    size_t queued() const { return _steps.size(); }

    void OnFrame() override;

  private:
    std::deque<ValueAnimatorStep> _steps;
};

}  // namespace dg
