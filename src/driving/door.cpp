/*
 * Hands the door itself to TakeAway, which does the removal.
 */
#include "driving/door.h"

#include "driving/key.h"

namespace dg::driving {

void Door::Destroy() {
    TakeAway(*this);
}

}  // namespace dg::driving
