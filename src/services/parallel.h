#pragma once
#include "platform/routine.h"

namespace dg {

class Behaviour;

struct IEnumeratorUtility {
    // Runs `first` and `second` side by side on `owner`; finishes in the first
    // frame in which both have finished.
    static Routine Parallel(Behaviour* owner, Routine first, Routine second);
};

}  // namespace dg
