#pragma once
#include "platform/audio/audio_clip.h"
#include "platform/behaviour.h"

namespace dg {

// Plays one music clip at a time from a start position, looping or not.
// A disabled source (or one on an inactive node) is silent: disabling stops
// it, and Play does nothing until it is enabled again. The position follows
// the game clock, with or without a sound device.
class MusicSource : public Behaviour {
  public:
    MusicSource();
    ~MusicSource() override;

    ClipRef clip;
    bool loop = true;

    void Play();  // from time()
    void Stop();  // and back to the start
    bool isPlaying() const { return _playing && audible(); }

    float volume() const { return _volume; }
    void SetVolume(float volume);  // 0..1
    double time() const { return _time; }
    void SetTime(double seconds);  // moves a playing clip at once

    bool audible() const;
    void Silence();  // Audio::Update calls it when the source stopped being audible

    void OnFrame() override;
    void OnDestroy() override;

  private:
    bool _playing = false;
    float _volume = 1;
    double _time = 0;
};

}  // namespace dg
