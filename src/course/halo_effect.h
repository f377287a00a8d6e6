#pragma once
#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/math.h"

namespace dg {

class SpriteRenderer;

// A short coloured ring that grows (outward) or shrinks (inward) and fades,
// then removes its node.
class HaloEffect : public Behaviour {
  public:
    static constexpr float DURATION = 0.4f;

    HaloEffect() { _hooks = kFrameHook; }
    static HaloEffect* Create(Node* parent, Vec3 worldPosition, Color color, float radius,
                              bool outward);

    void OnFrame() override;

  private:
    SpriteRenderer* _sprite = nullptr;
    Color _color;
    float _radius = 1;
    bool _outward = true;
    double _startAt = 0;
};

}  // namespace dg
