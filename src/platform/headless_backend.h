#pragma once
#include "platform/backend.h"
#include "platform/render/draw_list.h"

namespace dg {

// No window, GPU or sound device: a simulated clock at 60 frames per second.
// It still collects each frame's geometry, so layout and draw counts can be checked.
class HeadlessBackend : public Backend {
  public:
    bool Init(const BackendConfig& config, std::string& error) override;
    void PollEvents() override {}
    void Render(Scene& scene) override;
    bool SaveScreenshot(const std::string& path, std::string& error) override;
    double FrameSeconds() override { return 1.0 / 60.0; }
    void LimitFrameRate(int) override {}
    bool headless() const override { return true; }

    // The geometry of the last rendered frame.
    const DrawList& lastDrawList() const { return _drawList; }

  private:
    DrawList _drawList;
};

}  // namespace dg
