#pragma once
#include <string>

#include "platform/signal.h"

namespace dg {

// Application lifecycle, from the windowed backend (SDL) or the headless
// script. The game saves on each of them.
struct AppEvents {
    static inline Signal<> onQuit;
    static inline Signal<bool> onFocus;  // true: gained
    static inline Signal<bool> onPause;  // true: paused (sent to the background)
    static inline bool quitRequested = false;
    // A script's "state" command, headless runs only; the game interprets it.
    static inline Signal<const std::string&> onStateCommand;
};

}  // namespace dg
