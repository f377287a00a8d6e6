#pragma once
#include "platform/color.h"
#include "platform/ui/ui_behaviour.h"

namespace dg {

class UIMesh;
struct UIVisit;

// Something a canvas draws in its node's rectangle: pictures and labels.
class Graphic : public UIBehaviour {
  public:
    Color color;
    // Whether pointer ray casts stop at this element.
    bool raycastTarget = true;

    // Appends the element's quads; `visit` gives its rectangle and the map to pixels.
    virtual void Populate(UIMesh& mesh, const UIVisit& visit) = 0;

  protected:
    Graphic() : UIBehaviour(UIRole::Graphic) {}
};

}  // namespace dg
