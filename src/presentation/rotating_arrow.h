#pragma once
#include "platform/behaviour.h"

namespace dg {

class ValueAnimator;

// The arrow of a drop-down: turns up when it opens and down when it closes.
class RotatingArrow : public Behaviour {
  public:
    static constexpr float UP = 270, DOWN = 90, DURATION = 0.2f;

    RotatingArrow() { _hooks = kFrameHook; }

    void ShowUp();
    void ShowDown();

    void OnStart() override { Initialize(); }
    void OnFrame() override;

  private:
    void Initialize();
    ValueAnimator* _animator = nullptr;
};

}  // namespace dg
