#pragma once
#include <any>
#include <string>

#include "platform/routine.h"

namespace dg {

class StateManager;

// A screen: started once with one data argument while the display is
// covered, ended once with a routine, then dropped.
class ScreenController {
  public:
    virtual ~ScreenController() = default;
    virtual void Start(std::any data) = 0;
    virtual Routine End() = 0;
    // The screen's type name, as the state dump shows it.
    virtual std::string TypeName() const = 0;

    static StateManager* state();
};

}  // namespace dg
