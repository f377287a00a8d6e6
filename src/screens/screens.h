#pragma once
#include <any>
#include <functional>

#include "screens/screen_manager.h"

namespace dg {

// The game's screen changes, reachable from every screen of every mode.
// The start-up installs the manager and the main menu; without a game (in
// most tests) both are empty and every call does nothing.
struct Screens {
    static inline ScreenManager* manager = nullptr;
    // Opens the main menu, which lives in the layer above every other
    // screen; screens below it ask for it through this hook.
    static inline std::function<void()> openMainMenu;

    template <class T>
    static void TransitionTo(std::any data = {}) {
        if (manager) manager->TransitionTo<T>(std::move(data));
    }
    static void ToMainMenu() {
        if (openMainMenu) openMainMenu();
    }
};

}  // namespace dg
