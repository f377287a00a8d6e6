#pragma once
#include <string>

namespace dg {

class Scene;

struct BackendConfig {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string title = "Driftgrid";
};

// The platform's device side: window or none, GPU or none, sound device or
// none. The loop asks it for events before each frame and to draw after it.
class Backend {
  public:
    virtual ~Backend() = default;
    // False, with a message in `error`, when the device cannot be opened.
    virtual bool Init(const BackendConfig& config, std::string& error) = 0;
    // Feeds Input, Screen and AppEvents with what happened since the last frame.
    virtual void PollEvents() = 0;
    // Draws the world, the UI and the overlay of the scene.
    virtual void Render(Scene& scene) = 0;
    virtual bool SaveScreenshot(const std::string& path, std::string& error) = 0;
    // Seconds since the previous call; the headless backend answers 1/60.
    virtual double FrameSeconds() = 0;
    // Waits so that frames are not drawn faster than `fps`.
    virtual void LimitFrameRate(int fps) = 0;
    virtual bool headless() const = 0;
};

}  // namespace dg
