/*
 * Toggles the frame-time readout with F3 and draws it while the setting asks for it. Both hooks go
 * through Shown, which keeps the setting in static members shared by all instances, so it is not
 * read again on each frame.
 */
#include "presentation/frame_time_display.h"

#include <cstdio>

#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/overlay.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "services/player_settings.h"

namespace dg {

bool FrameTimeDisplay::Shown() {
    const SettingsStore* store = &SettingsStore::Main();
    // An empty cache or a different main store leads to a fresh read, so a value from a replaced
    // store is not reused.
    if (!_shown || _store != store) {
        _shown = PlayerSettings::FrameTime();
        _store = store;
    }
    return *_shown;
}

void FrameTimeDisplay::SetShown(bool on) {
    PlayerSettings::SetFrameTime(on);
    _shown = on;
    _store = &SettingsStore::Main();
}

std::string FrameTimeDisplay::Text(double lastMs, double recentMaxMs) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (max %.1f)", lastMs, recentMaxMs);
    return text;
}

void FrameTimeDisplay::OnFrame() {
    if (Input::GetKeyDown(Key::F3)) SetShown(!Shown());
}

void FrameTimeDisplay::OnOverlay() {
    if (!Shown()) return;
    const FrameStats& stats = FrameStats::App();
    // Top left, on a dark box so that it reads over clouds too.
    const float top = static_cast<float>(Screen::height());
    Overlay::Box({4, top - 34, 190, 30}, Color{0.1f, 0.12f, 0.2f, 0.85f});
    Overlay::Label(12, top - 8, Text(stats.last(), stats.recentMax()));
}

}  // namespace dg
