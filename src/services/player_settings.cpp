/*
 * Turns whole numbers in a settings store into checked values and back. The public getters and
 * setters pass their key to shared helpers for percents and on/off flags, while the steering hint
 * does its own range check. Nothing is cached here, so each getter asks the store again.
 */
#include "services/player_settings.h"

#include "platform/input.h"
#include "platform/settings_store.h"

namespace dg {

namespace {

SettingsStore& Of(SettingsStore* store) {
    return store ? *store : SettingsStore::Main();
}

int Volume(const char* key, SettingsStore* store) {
    const int v = Of(store).GetInt(key, PlayerSettings::MAX_VOLUME);
    // A value out of range reads as full volume, not as the nearest limit: a stored -5 or 150
    // gives 100. The setter clamps instead, so passing it -5 stores 0.
    return v < 0 || v > PlayerSettings::MAX_VOLUME ? PlayerSettings::MAX_VOLUME : v;
}

void SetVolume(const char* key, int percent, SettingsStore* store) {
    if (percent < 0) percent = 0;
    if (percent > PlayerSettings::MAX_VOLUME) percent = PlayerSettings::MAX_VOLUME;
    Of(store).SetInt(key, percent);
}

// Exactly 1 means on; a missing key or another number, such as 2, reads as off.
bool Flag(const char* key, SettingsStore* store) {
    return Of(store).GetInt(key, 0) == 1;
}

void SetFlag(const char* key, bool on, SettingsStore* store) {
    Of(store).SetInt(key, on ? 1 : 0);
}

}  // namespace

int PlayerSettings::MusicVolume(SettingsStore* store) {
    return Volume(MUSIC_VOLUME, store);
}
void PlayerSettings::SetMusicVolume(int percent, SettingsStore* store) {
    SetVolume(MUSIC_VOLUME, percent, store);
}
int PlayerSettings::SoundVolume(SettingsStore* store) {
    return Volume(SOUND_VOLUME, store);
}
void PlayerSettings::SetSoundVolume(int percent, SettingsStore* store) {
    SetVolume(SOUND_VOLUME, percent, store);
}
bool PlayerSettings::Fullscreen(SettingsStore* store) {
    return Flag(FULLSCREEN, store);
}
void PlayerSettings::SetFullscreen(bool on, SettingsStore* store) {
    SetFlag(FULLSCREEN, on, store);
}
SteeringHint PlayerSettings::Hint(SettingsStore* store) {
    const int v = Of(store).GetInt(STEERING_HINT, -1);
    // The check must come before the cast, and its upper bound must grow with the enum. The -1
    // default fails it, so a missing key reaches the fallback, which isn't stored and can change
    // as a controller comes or goes.
    if (v >= 0 && v <= 2) return static_cast<SteeringHint>(v);
    // Never chosen (or damaged): the controller when one is plugged in.
    return Input::gamepadConnected() ? SteeringHint::Gamepad : SteeringHint::Pointer;
}
void PlayerSettings::SetHint(SteeringHint hint, SettingsStore* store) {
    Of(store).SetInt(STEERING_HINT, static_cast<int>(hint));
}
bool PlayerSettings::FrameTime(SettingsStore* store) {
    return Flag(FRAME_TIME, store);
}
void PlayerSettings::SetFrameTime(bool on, SettingsStore* store) {
    SetFlag(FRAME_TIME, on, store);
}
bool PlayerSettings::PauseOnFocusLoss(SettingsStore* store) {
    return Flag(PAUSE_ON_FOCUS_LOSS, store);
}
void PlayerSettings::SetPauseOnFocusLoss(bool on, SettingsStore* store) {
    SetFlag(PAUSE_ON_FOCUS_LOSS, on, store);
}

}  // namespace dg
