#pragma once
#include "platform/ui/ui_behaviour.h"

namespace dg {

// Clips everything drawn below this node to its rectangle (a scroll view's
// viewport). Pointer hits outside the rectangle miss the clipped elements too.
class RectClip : public UIBehaviour {
  public:
    RectClip() : UIBehaviour(UIRole::Clip) {}
};

}  // namespace dg
