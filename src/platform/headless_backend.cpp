/*
 * Goes through a frame without showing it: Init records the screen size, and Render gathers the
 * geometry for callers to inspect.
 */
#include "platform/headless_backend.h"

#include "platform/audio/audio.h"
#include "platform/overlay.h"
#include "platform/render/renderable.h"
#include "platform/scene.h"
#include "platform/screen.h"

namespace dg {

bool HeadlessBackend::Init(const BackendConfig& config, std::string&) {
    Screen::Set(config.width, config.height);
    return true;
}

void HeadlessBackend::Render(Scene& scene) {
    Audio::Update();
    // Emptied first, so that lastDrawList describes one frame and not a running total.
    _drawList.Clear();
    CollectDrawList(scene, _drawList);
    Overlay::Pass(scene);
}

bool HeadlessBackend::SaveScreenshot(const std::string&, std::string& error) {
    error = "screenshots need the windowed game (run without --headless)";
    return false;
}

}  // namespace dg
