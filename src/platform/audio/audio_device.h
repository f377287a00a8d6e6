#pragma once
#include "platform/audio/audio_clip.h"

namespace dg {

// The sound output behind the sources. The windowed backend installs one
// (SDL2_mixer); without one the sources keep their state and nothing is heard.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual void PlayMusic(AudioClip& clip, double startSeconds, bool loop, float volume) = 0;
    virtual void StopMusic() = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void PlaySound(AudioClip& clip, float volume) = 0;
    virtual void StopSounds() = 0;
};

}  // namespace dg
