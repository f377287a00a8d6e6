#pragma once
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/behaviour.h"
#include "platform/ref.h"
#include "services/music_model.h"

namespace dg {

class MusicSource;
class SoundSource;

// Owns the music source (one clip at a time, with fades) and the sound
// source (effects over each other). Everything goes through the static
// calls, which do nothing while the scene has no manager.
class AudioManager : public Behaviour {
  public:
    static constexpr float MUSIC_SOURCE_MAX_VOLUME = 0.5f;
    static constexpr float DEFAULT_AT = -100.0f;
    static constexpr float FADE_IN_DURATION = 1.0f;

    MusicSource* musicSource = nullptr;
    SoundSource* soundSource = nullptr;

    AudioManager() { _hooks = kFrameHook; }

    // The manager of the current scene, found on first use and cached there;
    // none in a world that is not heard.
    static AudioManager* instance();

    // Switches the music, fading out the old clip first when `fade` is set.
    static void PlayMusic(const MusicModel* music, bool fade);
    static void PlaySound(const ClipRef& clip);
    static void PlaySound(const std::string& clipName);
    // Applies the saved "NO_AUDIO_FLAG", read by the caller: silences or
    // restores both sources.
    static void CheckIfOn(bool audioOff);
    // The player's music and sound volumes, 0..1; the music follows within
    // a frame, sounds from the next one played.
    static void SetLevels(float music, float sound);
    static float musicLevel() { return _musicLevel; }
    static float soundLevel() { return _soundLevel; }

    void OnFrame() override;
    void OnDestroy() override;

    // The fade state, for tests and the state dump.
    const ClipRef& current() const { return _current; }
    const ClipRef& next() const { return _next; }
    float changeAt() const { return _changeAt; }

  private:
    void Play(const MusicModel& music, bool fade);
    void Start(const ClipRef& clip, double startAt);
    void ApplySwitch();
    static float MusicTop() { return MUSIC_SOURCE_MAX_VOLUME * _musicLevel; }
    // One sound device, one player: the levels are the app's.
    static inline float _musicLevel = 1, _soundLevel = 1;

    ClipRef _current;
    ClipRef _next;
    float _nextStartAt = 0;
    float _changeAt = DEFAULT_AT;
};

}  // namespace dg
