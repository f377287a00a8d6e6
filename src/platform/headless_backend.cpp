#include "platform/headless_backend.h"

#include "platform/audio/audio.h"
#include "platform/http_client.h"
#include "platform/overlay.h"
#include "platform/render/renderable.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"

namespace dg {

bool HeadlessBackend::Init(const BackendConfig& config, std::string&) {
    Screen::Set(config.width, config.height);
    return true;
}

void HeadlessBackend::Render(Scene& scene) {
    Audio::Update();
    // Drawing lays the canvases out, and the game reads the laid-out UI (a
    // state dump, positions taken from a widget): that part of a frame stays.
    for (Canvas* c : Canvas::InDrawOrder(scene)) c->UpdateLayout();
    _rendered = &scene;
    _collected = false;
    Overlay::Pass(scene);
}

const DrawList& HeadlessBackend::lastDrawList() {
    if (!_collected) {
        _drawList.Clear();
        if (_rendered) CollectDrawList(*_rendered, _drawList);
        _collected = true;
    }
    return _drawList;
}

bool HeadlessBackend::SaveScreenshot(const std::string&, std::string& error) {
    error = "screenshots need the windowed game (run without --headless)";
    return false;
}

void HeadlessBackend::LimitFrameRate(int) {
    HttpClient::Shared().WaitForActivity(2);
}

}  // namespace dg
