#pragma once
#include "platform/ui/ui_behaviour.h"

namespace dg {

// Tells layout groups what size an element wants, or to leave it alone.
class LayoutElement : public UIBehaviour {
  public:
    bool ignoreLayout = false;
    float preferredWidth = -1;  // < 0: not given
    float preferredHeight = -1;

    LayoutElement() : UIBehaviour(UIRole::Other) {}
};

}  // namespace dg
