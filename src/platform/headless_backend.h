#pragma once
#include "platform/backend.h"
#include "platform/render/draw_list.h"

namespace dg {

// No window, GPU or sound device: a simulated clock at 60 frames per second.
// Nothing draws its frames, so it builds no geometry unless asked for it:
// layout and draw counts can still be checked through lastDrawList().
class HeadlessBackend : public Backend {
  public:
    bool Init(const BackendConfig& config, std::string& error) override;
    void PollEvents() override {}
    void Render(Scene& scene) override;
    bool SaveScreenshot(const std::string& path, std::string& error) override;
    double FrameSeconds() override { return 1.0 / 60.0; }
    // Frames cost no wall time here, but the network still does: while a
    // transfer is in flight each frame waits a moment for its answer, so
    // that an answer takes a few frames, not hundreds.
    void LimitFrameRate(int) override;
    bool headless() const override { return true; }

    // The geometry of the last rendered frame, collected on the first call
    // after it from the scene as it stands: ask before the next frame runs.
    const DrawList& lastDrawList();

  private:
    Scene* _rendered = nullptr;
    bool _collected = false;
    DrawList _drawList;
};

}  // namespace dg
