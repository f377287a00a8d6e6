#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/input.h"
#include "platform/window/sdl_gamepads.h"

namespace dg {

// Our key for an SDL key; Key::Unknown for keys the game does not read.
// The phone's back key arrives as Escape.
Key KeyFromSdl(SDL_Keycode key);

// Turns SDL events into Input, Screen and AppEvents, game controllers too. Positions are scaled
// from window points to drawable pixels and flipped to a bottom-left origin.
class SdlEventMapper {
  public:
    explicit SdlEventMapper(SDL_Window* window) : _window(window) {}
    void UpdateScreen();  // re-reads the drawable size
    void Handle(const SDL_Event& e);

  private:
    Vec2 WindowToPixels(float x, float y) const;
    int FingerId(SDL_FingerID finger, bool create);

    SDL_Window* _window;
    float _scaleX = 1, _scaleY = 1;
    std::vector<SDL_FingerID> _fingers;  // index: our finger id
    SdlGamepads _pads;
};

}  // namespace dg
