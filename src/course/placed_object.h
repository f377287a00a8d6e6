#pragma once
#include "platform/behaviour.h"

namespace dg {

// A placed object drawn as a plain tile of its footprint until the object's
// own behaviour exists.
class PlacedObject : public Behaviour {
  public:
    PlacedObject() { _hooks = 0; }
    int categoryId = 0;
    int width = 0, height = 0;  // footprint facing up
};

}  // namespace dg
