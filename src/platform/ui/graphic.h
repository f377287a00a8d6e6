#pragma once
#include <memory>

#include "platform/color.h"
#include "platform/render/material.h"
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
    // A shader of its own (nullptr: the default sprite material). Elements
    // with different materials cannot share a draw call.
    std::shared_ptr<Material> material;

    // Appends the element's quads; `visit` gives its rectangle and the map to pixels.
    virtual void Populate(UIMesh& mesh, const UIVisit& visit) = 0;

  protected:
    Graphic() : UIBehaviour(UIRole::Graphic) {}
};

}  // namespace dg
