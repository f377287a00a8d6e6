#pragma once
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/template.h"

namespace dg {

class Image;
class Node;

// The ripple that spreads from where a button was touched.
class ButtonEffect : public Behaviour {
  public:
    static constexpr float DURATION = 0.4f;
    static constexpr float BASE_SIZE = 24;  // interface units at scale 1

    Image* image = nullptr;

    ButtonEffect() { _hooks = kFrameHook; }

    // Instantiates the ripple template under `parent` at the screen pixel `position`.
    static ButtonEffect* Create(Node& parent, Vec2 position);
    static Template Template_();

    void OnStart() override;
    void OnFrame() override;

  private:
    void Apply(float t);
    float _startAt = 0;
};

}  // namespace dg
