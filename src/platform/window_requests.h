#pragma once
#include <optional>

#include "platform/signal.h"

namespace dg {

// What the game asks of the window, for the windowed backend to carry out
// before its next picture; a game without a window leaves them be.
struct WindowRequests {
    static inline std::optional<bool> fullscreen;
    // The window's own key (F11) turned fullscreen on or off: the game keeps
    // it with its settings, as it keeps the settings screen's switch.
    static inline Signal<bool> onFullscreenToggled;
};

}  // namespace dg
