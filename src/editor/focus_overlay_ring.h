#pragma once
#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/template.h"

namespace dg {

class SpriteRenderer;
class ValueAnimator;

// A petal-shaped ring that grows out of the focus overlay's opening and
// fades by two thirds of its growth, then removes its node.
class FocusOverlayRing : public Behaviour {
  public:
    static constexpr float ANGLE = 15;  // added to every ring's own angle
    static constexpr float DEPTH = -5;  // in front of the overlay
    static constexpr float ALPHA = 0.6f;
    static constexpr float GROW_TIME = 0.4f;  // seconds
    static constexpr float START_SCALE = 5;
    static constexpr float GROWTH = 5.3f;     // scale added over the growth
    static constexpr float FADE = 1.5f;       // gone at 1 / FADE of the growth
    static constexpr int BURST_RINGS = 5;     // on success
    static constexpr float BURST_GAP = 0.1f;  // seconds between burst rings
    static constexpr float BURST_TURN = 5;    // degrees between burst rings
    static constexpr float REPEAT_GAP = 1;    // seconds between the later rings
    static constexpr float REPEAT_TURN = 50;  // degrees between the later rings, on success

    FocusOverlayRing() { _hooks = kFrameHook; }

    SpriteRenderer* sprite = nullptr;  // set by the template

    // One ring at `position`, turned `eulerAngle` + 15 degrees; black on
    // failure, white on success.
    static FocusOverlayRing* Create(Vec2 position, float eulerAngle, bool fail);
    // After `delay` seconds: a burst (five rings on success, one on failure),
    // then one more ring a second after the burst's last and every second
    // after that, until the routine is stopped. The caller runs it.
    static Routine CreateMultiple(Vec2 position, float delay, bool fail);

    Color color() const { return _color; }

    void OnStart() override;
    void OnFrame() override;

    static Template Template_();

  private:
    ValueAnimator* _animator = nullptr;
    Color _color;
    float _alpha = 1;
};

}  // namespace dg
