#pragma once
#include "platform/behaviour.h"

namespace dg {

class Image;
class PressButton;

// The like (positive) or dislike button of a rating.
class RateButton : public Behaviour {
  public:
    PressButton* button = nullptr;
    Image* icon = nullptr;
    bool positive = true;

    RateButton() { _hooks = 0; }
    void SetValue(bool value);
};

}  // namespace dg
