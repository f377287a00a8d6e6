#pragma once
#include <optional>

namespace dg {

// What the game asks of the window, for the windowed backend to carry out
// before its next picture; a game without a window leaves them be.
struct WindowRequests {
    static inline std::optional<bool> fullscreen;
};

}  // namespace dg
