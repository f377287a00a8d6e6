/*
 * Changes the stored volumes and the audio-off flag together, then pushes both to the audio
 * manager. Each change ends in Apply, which reads the stored values again, so the writes must come
 * first.
 */
#include "shell/audio_settings.h"

#include "presentation/audio_manager.h"
#include "services/player_settings.h"
#include "story/save.h"
#include "story/state_manager.h"

namespace dg::AudioSettings {

namespace {
void SetAudioOff(StateManager* state, bool off) {
    if (state)
        state->SetFlag(Save::NO_AUDIO_FLAG, off);
    else
        Save("test").SetFlag(Save::NO_AUDIO_FLAG, off);
}
}  // namespace

bool AudioOff(StateManager* state) {
    // Before the saved state exists the flag is read from the store itself.
    return state ? state->HasFlag(Save::NO_AUDIO_FLAG) : Save("test").HasFlag(Save::NO_AUDIO_FLAG);
}

void Apply(StateManager* state) {
    // A float, so that the divisions keep their fraction: 50 percent gives 0.5.
    const float full = PlayerSettings::MAX_VOLUME;
    AudioManager::SetLevels(PlayerSettings::MusicVolume() / full,
                            PlayerSettings::SoundVolume() / full);
    AudioManager::CheckIfOn(AudioOff(state));
}

void SetVolumes(StateManager* state, int music, int sound) {
    PlayerSettings::SetMusicVolume(music);
    PlayerSettings::SetSoundVolume(sound);
    // Reads the volumes back because the setters clamp: -5 is stored as 0 and counts as silent.
    SetAudioOff(state, PlayerSettings::MusicVolume() == 0 && PlayerSettings::SoundVolume() == 0);
    Apply(state);
}

void ToggleAudio(StateManager* state) {
    const bool off = !AudioOff(state);
    SetAudioOff(state, off);
    // One volume above zero keeps both as they are: 0 and 40 stay.
    if (!off && PlayerSettings::MusicVolume() == 0 && PlayerSettings::SoundVolume() == 0) {
        PlayerSettings::SetMusicVolume(PlayerSettings::MAX_VOLUME);
        PlayerSettings::SetSoundVolume(PlayerSettings::MAX_VOLUME);
    }
    Apply(state);
}

}  // namespace dg::AudioSettings
