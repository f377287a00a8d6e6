/*
 * Runs each screen change as one coroutine: cover the display, end and destroy the old screen,
 * start the new one, then uncover, with a static lock held throughout.
 */
#include "screens/screen_manager.h"

#include "screens/overlay_ui.h"
#include "services/context.h"

namespace dg {

ScreenManager::~ScreenManager() = default;

void ScreenManager::Begin(std::unique_ptr<ScreenController> controller, std::any data) {
    Context::StartRoutine(_TransitionRoutine(std::move(controller), std::move(data)));
}

void ScreenManager::RestartCurrent() {
    if (_factory) Begin(_factory(), _data);
}

Routine ScreenManager::_TransitionRoutine(std::unique_ptr<ScreenController> controller,
                                          std::any data) {
    if (locked) co_return;  // dropped; the controller goes with this frame
    locked = true;
    // The first screen has no predecessor to end, so it starts without waiting for Cover.
    if (_current) {
        co_await OverlayUI::Cover();
        co_await _current->End();
        _current.reset();
    }
    _current = std::move(controller);
    _current->Start(std::move(data));
    co_await OverlayUI::Hide();
    locked = false;
}

}  // namespace dg
