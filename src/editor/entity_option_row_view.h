#pragma once
#include "platform/behaviour.h"

namespace dg {

class RectTransform;
class ValueAnimator;

// One row of the palette. The row in front sits at its laid-out height; the
// others stack below it, out of view until the palette is raised.
class EntityOptionRowView : public Behaviour {
  public:
    static constexpr float ROW_HEIGHT = 125;
    static constexpr float GAP = 5;  // between the front row and the first one behind it
    static constexpr float MOVE_TIME = 0.4f;

    RectTransform* rect = nullptr;

    EntityOptionRowView() { _hooks = kFrameHook; }

    void Initialize();
    void MoveToMain();
    void MoveToOption(int rank);

    float baseY() const { return _baseY; }
    void OnFrame() override;

  private:
    void MoveTo(float y);

    ValueAnimator* _positionAnimator = nullptr;
    float _baseY = 0;
    bool _firstMove = true;
};

}  // namespace dg
