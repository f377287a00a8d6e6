#pragma once

namespace dg {

class StateManager;

// Keeps the saved "NO_AUDIO_FLAG" and the two volumes in step: both volumes
// at zero is audio off, and turning audio on with both at zero brings them
// back to full. `state` may be null before the saved state exists.
namespace AudioSettings {
// Applies the volumes and the flag to the audio manager.
void Apply(StateManager* state);
void SetVolumes(StateManager* state, int music, int sound);
void ToggleAudio(StateManager* state);
bool AudioOff(StateManager* state);
}  // namespace AudioSettings

}  // namespace dg
