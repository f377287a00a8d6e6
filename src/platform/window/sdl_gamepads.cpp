/*
 * Keeps connected game controllers open and passes their input to Input. SDL's added and removed
 * events drive Open and Close, which also tell Input of each controller gained or lost. Buttons
 * and the stick are passed on without saying which controller they came from, so all of them act
 * as one.
 */
#include "platform/window/sdl_gamepads.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/log.h"

namespace dg {

namespace {
SDL_JoystickID IdOf(SDL_GameController* c) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
}

// Count stands for a button with no counterpart here.
PadButton ButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::Count;
    }
}
}  // namespace

SdlGamepads::~SdlGamepads() {
    // SDL's controller subsystem must still be running at this point.
    for (SDL_GameController* c : _open) SDL_GameControllerClose(c);
}

void SdlGamepads::Open(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::Warning(std::string("a game controller could not be opened: ") + SDL_GetError());
        return;
    }
    // SDL reports a controller open at start-up once more as it is added.
    if (std::find_if(_open.begin(), _open.end(),
                     [&](SDL_GameController* o) { return IdOf(o) == IdOf(c); }) != _open.end()) {
        // SDL counts the opens of a device, so this gives back only the extra one and the stored
        // handle stays open.
        SDL_GameControllerClose(c);
        return;
    }
    _open.push_back(c);
    Input::AddGamepad();
}

void SdlGamepads::Close(SDL_JoystickID id) {
    auto it = std::find_if(_open.begin(), _open.end(),
                           [&](SDL_GameController* c) { return IdOf(c) == id; });
    // A controller that failed to open was never stored or announced, so its removal must not
    // reach Input.
    if (it == _open.end()) return;
    SDL_GameControllerClose(*it);
    _open.erase(it);
    Input::RemoveGamepad();
}

bool SdlGamepads::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index; in the removed event it is the instance id that
            // Close compares.
            Open(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(e.cdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            // Other axes are taken but ignored. Full left, -32768, comes out a hair below -1.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                Input::SetGamepadAxisX(static_cast<float>(e.caxis.value) / 32767.0f);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            Input::SetPadButton(ButtonFromSdl(e.cbutton.button),
                                e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        default:
            return false;
    }
}

}  // namespace dg
