#pragma once

namespace dg {

class SettingsStore;

// Whether runs race ghosts: on unless the player turned them off. Kept as
// an integer flag of its own (1: off), so a store without it races them.
class GhostSetting {
  public:
    static constexpr const char* KEY = "NO_GHOSTS_FLAG";

    static bool Enabled(SettingsStore* store = nullptr);
    static void SetEnabled(bool enabled, SettingsStore* store = nullptr);
};

}  // namespace dg
