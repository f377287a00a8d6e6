#pragma once
#include "platform/signal.h"

namespace dg {

// The course server's client. Its panic event tells the game that the
// server reported an internal error.
struct ServerAPI {
    static inline Signal<> onPanic;
};

}  // namespace dg
