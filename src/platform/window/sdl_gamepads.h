#pragma once
#include <SDL.h>

#include <vector>

namespace dg {

// The game controllers SDL reports, opened as they are plugged in and closed
// as they go, turned into Input's gamepad: the left stick's x axis, the
// d-pad's left and right, A, B and Start, from whichever controller moves.
class SdlGamepads {
  public:
    SdlGamepads() = default;
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;
    ~SdlGamepads();

    // Whether the event was a controller's (and so taken).
    bool Handle(const SDL_Event& e);

  private:
    void Open(int deviceIndex);
    void Close(SDL_JoystickID id);

    std::vector<SDL_GameController*> _open;
};

}  // namespace dg
