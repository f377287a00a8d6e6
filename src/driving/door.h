#pragma once
#include "platform/behaviour.h"

namespace dg::driving {

// A door that opens for a held key of its value; a negative value takes any key.
class Door : public Behaviour {
  public:
    Door() { _hooks = 0; }

    int value = 0;

    void Destroy();
    // Whether a key of `keyValue` opens a door of `doorValue`.
    static bool Opens(int keyValue, int doorValue) {
        return keyValue == doorValue || keyValue < 0 || doorValue < 0;
    }
};

}  // namespace dg::driving
