#pragma once
#include "platform/audio/audio_clip.h"
#include "platform/behaviour.h"

namespace dg {

// Plays short clips over each other. Disabled (or on an inactive node) it is
// silent: one-shots asked for then are dropped.
class SoundSource : public Behaviour {
  public:
    SoundSource() { _hooks = 0; }

    float volume = 1;

    void PlayOneShot(const ClipRef& clip, float volumeScale = 1);

    // What was heard, for tests and the headless game.
    int playCount() const { return _played; }
    const ClipRef& lastClip() const { return _last; }

  private:
    int _played = 0;
    ClipRef _last;
};

}  // namespace dg
