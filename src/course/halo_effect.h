#pragma once
#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/math.h"
#include "platform/template.h"

namespace dg {

class SpriteRenderer;

// A coloured ring that grows (outward) or shrinks (inward) while it fades,
// then removes its node.
class HaloEffect : public Behaviour {
  public:
    static constexpr float PLEASANT_RADIUS = 20.0f;
    static constexpr float DURATION = 0.6499999761581421f;
    static constexpr float DEPTH = -2.5f;  // in front of the course and the car

    HaloEffect() { _hooks = kFrameHook; }

    // The ring, one unit across at scale 1; set in the template.
    SpriteRenderer* sprite = nullptr;

    // A halo from the asset table's template (a plain ring when the table has
    // none) at `position`, reaching `radius`. With a parent it goes with it.
    static HaloEffect* Create(Vec2 position, Color color, float radius, bool outward,
                              Node* parent = nullptr);
    // The same; the depth of `worldPosition` is not used.
    static HaloEffect* Create(Node* parent, Vec3 worldPosition, Color color, float radius,
                              bool outward);
    // The halo template: a white ring to be tinted.
    static Template Template_();

    void OnStart() override;
    void OnFrame() override;

    Color color() const { return _color; }
    float radius() const { return _radius; }
    bool outward() const { return _outward; }

  private:
    double _startAt = 0;
    Color _color;
    float _radius = 0;
    bool _outward = true;
};

}  // namespace dg
