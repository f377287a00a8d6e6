#pragma once
#include <functional>

#include "platform/ref.h"
#include "platform/routine.h"

namespace dg {

class Behaviour;

// The app's one back-key handler (Escape, which phones report for their
// back button). The newest Map wins; a handler dies with its owner's node.
// While a popup is open the key is the popup's, never the screen's.
class AndroidBackMapper {
  public:
    static void Map(Behaviour* owner, std::function<void()> action);
    // Lets a layer above hold the key (an open popup does): asked each frame
    // before the screen's handler runs.
    static void SetShield(std::function<bool()> held);

  private:
    static inline Ref<Behaviour> _ctx;
    static inline RoutineHandle _routine;
};

}  // namespace dg
