#include "online/server_api.h"

#include "platform/log.h"
#include "presentation/popup_ui.h"
#include "screens/screen_manager.h"
#include "screens/screens.h"
#include "services/context.h"

namespace dg {

namespace {

// The panic popup on screen; a new panic while it shows adds none.
Ref<PopupUI> shownPopup;
// Ok was pressed: until the main menu is up, a late panic (a request still
// in flight on the screen being left) adds no second popup.
bool returning = false;

Routine ToMainMenuWhenFree() {
    struct Done {
        ~Done() { returning = false; }  // also when the routine is stopped
    } done;
    // A transition already running would drop the request.
    while (ScreenManager::locked) co_await NextFrame();
    Screens::ToMainMenu();
    co_await NextFrame();
    while (ScreenManager::locked) co_await NextFrame();
}

}  // namespace

void ServerAPI::Panic(const std::string& message) {
    Log::Error("Panic");
    // Stored before the signal is raised, so that a listener showing the popup finds the new text.
    panicMessage = message;
    onPanic.Emit();
}

bool ServerAPI::panicPopupShown() {
    PopupUI* popup = shownPopup.get();
    return popup && !popup->dead();
}

void ServerAPI::ShowPanicPopup() {
    if (panicPopupShown() || returning) return;
    PopupModel model;
    model.titleText = "Error";
    model.descriptionText = panicMessage.empty() ? SERVER_ERROR_MESSAGE : panicMessage;
    model.hasLeftButton = false;
    model.rightButtonText = "Ok";
    model.rightButtonAction = [] {
        if (Context::ctx) {
            returning = true;
            Context::StartRoutine(ToMainMenuWhenFree());
        } else {
            Screens::ToMainMenu();
        }
    };
    shownPopup = PopupUI::Show(model);
}

std::string ServerAPI::Format(const std::string& url) {
    if (!url.empty() && url[0] == '/') return url.substr(1);
    return url;
}

}  // namespace dg
