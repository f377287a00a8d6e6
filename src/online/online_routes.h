#pragma once
#include <any>
#include <functional>

#include "screens/screens.h"

namespace dg {

// Screens the course lists lead to that live beside them but are built
// apart: the course editor screen installs itself here.
struct OnlineRoutes {
    // Opens the editor screen with a course summary, or with nothing for a
    // new course.
    static inline std::function<void(std::any)> openEditor;
    // The main menu's online page, where the lists' back button leads.
    static inline std::function<void()> openOnlineMenu;

    static void OpenEditor(std::any data) {
        if (openEditor) openEditor(std::move(data));
    }
    // Connects the course lists, the editor screen and its server call;
    // `onlineMenu` opens the main menu's online page.
    static void Install(std::function<void()> onlineMenu);

    static void ToOnlineMenu() {
        if (openOnlineMenu)
            openOnlineMenu();
        else
            Screens::ToMainMenu();
    }
};

}  // namespace dg
