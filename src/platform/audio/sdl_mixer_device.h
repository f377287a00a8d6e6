#pragma once
#include "platform/audio/audio_device.h"

namespace dg {

// Sound through SDL2_mixer. Without a usable sound card it falls back to
// SDL's "dummy" driver (one warning), so the game runs the same either way.
class SdlMixerDevice : public AudioDevice {
  public:
    ~SdlMixerDevice() override { Close(); }
    bool Open();  // installs itself as Audio's device
    void Close();
    void Update();  // once a frame
    bool open() const { return _open; }

    void PlayMusic(AudioClip& clip, double startSeconds, bool loop, float volume) override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;
    void PlaySound(AudioClip& clip, float volume) override;
    void StopSounds() override;

  private:
    bool _open = false;
};

}  // namespace dg
