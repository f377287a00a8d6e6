/*
 * Keeps the ghost switch inverted in a settings store, the main one if null; only 1 reads as off.
 */
#include "story/ghost_setting.h"

#include "platform/settings_store.h"

namespace dg {

bool GhostSetting::Enabled(SettingsStore* store) {
    return (store ? *store : SettingsStore::Main()).GetInt(KEY, 0) != 1;
}

void GhostSetting::SetEnabled(bool enabled, SettingsStore* store) {
    (store ? *store : SettingsStore::Main()).SetInt(KEY, enabled ? 0 : 1);
}

}  // namespace dg
