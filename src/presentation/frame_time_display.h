#pragma once
#include <optional>
#include <string>

#include "platform/behaviour.h"

namespace dg {

class SettingsStore;

// The frame time in a corner of the screen, over everything, while the
// player's setting asks for it; F3 turns it on and off on every screen.
class FrameTimeDisplay : public Behaviour {
  public:
    FrameTimeDisplay() { _hooks = kFrameHook | kOverlayHook; }

    // The setting, read from the store once and written through.
    static bool Shown();
    static void SetShown(bool on);
    // "16.7 ms (max 21.0)": the last frame and the longest of the last second.
    static std::string Text(double lastMs, double recentMaxMs);

    void OnFrame() override;
    void OnOverlay() override;

  private:
    // The value and the store it was read from (tests put in a new one).
    static inline std::optional<bool> _shown;
    static inline const SettingsStore* _store = nullptr;
};

}  // namespace dg
