#pragma once
#include "platform/behaviour.h"
#include "platform/math.h"

namespace dg {

class RectTransform;

// A cloud picture in an interface layout that sweeps sideways off screen
// after `delay` seconds, and hides once it has left it.
class UICloud : public Behaviour {
  public:
    static constexpr float SPEED = 1000;  // interface units per second

    bool left = false;
    float delay = 0;

    UICloud() { _hooks = kFrameHook; }
    void OnStart() override;
    void OnFrame() override;

    float speed() const { return _speed; }

  private:
    RectTransform* _rect = nullptr;
    Vec2 _start;
    float _startAt = 0;
    float _speed = SPEED;
};

}  // namespace dg
