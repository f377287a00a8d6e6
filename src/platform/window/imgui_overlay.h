#pragma once
#include <SDL.h>

#include <string>

#include "platform/overlay.h"

namespace dg {

// Draws the overlay's calls with Dear ImGui in one borderless window that
// covers the screen; the overlay's bottom-left pixels become ImGui's
// top-left points here.
class ImGuiOverlay : public Overlay::Sink {
  public:
    bool Init(SDL_Window* window, SDL_GLContext context, std::string& error);
    void Shutdown();
    void ProcessEvent(const SDL_Event& e);
    void BeginFrame();
    void EndFrame();  // builds the draw data
    void Draw();      // into the bound framebuffer

    void Label(float x, float y, const std::string& text) override;
    bool Button(const Overlay::Rect& rect, const std::string& text, int id) override;
    void Box(const Overlay::Rect& rect, Color color) override;

  private:
    bool _ready = false;
    bool _inFrame = false;
    float _scale = 1;  // ImGui points per drawable pixel
};

}  // namespace dg
