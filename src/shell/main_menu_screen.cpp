#include "shell/main_menu_screen.h"

#include "platform/node.h"

namespace dg {

void MainMenuScreen::Start(std::any data) {
    // Anything but Args opens the main page.
    if (auto* args = std::any_cast<Args>(&data)) _toOnline = args->toOnline;
}

Routine MainMenuScreen::End() {
    if (Node* ui = _ui.get()) ui->Destroy();
    co_return;
}

}  // namespace dg
