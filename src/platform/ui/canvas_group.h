#pragma once
#include "platform/ui/ui_behaviour.h"

namespace dg {

// Fades a whole subtree and decides whether it takes pointer hits.
class CanvasGroup : public UIBehaviour {
  public:
    float alpha = 1;
    bool blocksRaycasts = true;

    CanvasGroup() : UIBehaviour(UIRole::Group) {}
};

}  // namespace dg
