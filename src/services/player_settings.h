#pragma once

namespace dg {

class SettingsStore;

// Which controls the game's hints show.
enum class SteeringHint { Pointer = 0, Keyboard = 1, Gamepad = 2 };

// What the settings screen sets, kept in the settings store (the main one
// unless a store is given). A missing or damaged value reads as its default;
// volumes are whole percents.
class PlayerSettings {
  public:
    static constexpr const char* MUSIC_VOLUME = "MUSIC_VOLUME";
    static constexpr const char* SOUND_VOLUME = "SOUND_VOLUME";
    static constexpr const char* FULLSCREEN = "FULLSCREEN_FLAG";
    static constexpr const char* STEERING_HINT = "STEERING_HINT";
    static constexpr const char* FRAME_TIME = "FRAME_TIME_FLAG";
    static constexpr const char* PAUSE_ON_FOCUS_LOSS = "PAUSE_ON_FOCUS_LOSS_FLAG";
    static constexpr int MAX_VOLUME = 100;

    static int MusicVolume(SettingsStore* store = nullptr);
    static void SetMusicVolume(int percent, SettingsStore* store = nullptr);
    static int SoundVolume(SettingsStore* store = nullptr);
    static void SetSoundVolume(int percent, SettingsStore* store = nullptr);
    static bool Fullscreen(SettingsStore* store = nullptr);
    static void SetFullscreen(bool on, SettingsStore* store = nullptr);
    // The one chosen; until then the gamepad while one is connected, else
    // the pointer.
    static SteeringHint Hint(SettingsStore* store = nullptr);
    static void SetHint(SteeringHint hint, SettingsStore* store = nullptr);
    static bool FrameTime(SettingsStore* store = nullptr);
    static void SetFrameTime(bool on, SettingsStore* store = nullptr);
    // Off unless the player asks: a lost focus only saves.
    static bool PauseOnFocusLoss(SettingsStore* store = nullptr);
    static void SetPauseOnFocusLoss(bool on, SettingsStore* store = nullptr);
};

}  // namespace dg
