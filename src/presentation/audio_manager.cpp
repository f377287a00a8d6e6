/*
 * Switches music clips with one-second fades and plays sound effects through the current scene's
 * manager. A single time, _changeAt, drives the fades: while _next is set it is when the old clip
 * falls silent, and otherwise when the volume began to rise. Play sets these, and OnFrame works
 * out the volume from them and starts the waiting clip once its time has come. Until the first
 * clip is started, _changeAt stays at DEFAULT_AT and OnFrame leaves the source alone.
 */
#include "presentation/audio_manager.h"

#include "platform/sim_context.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/audio/music_source.h"
#include "platform/audio/sound_source.h"
#include "platform/game_clock.h"
#include "platform/scene.h"

namespace dg {

namespace {
struct CachedManager {
    Ref<AudioManager> manager;
};
}  // namespace

AudioManager* AudioManager::instance() {
    // A world nobody hears (a replay, a check, a ghost) plays nothing.
    if (!SimContext::Current().audible) return nullptr;
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    Ref<AudioManager>& cached = scene->Local<CachedManager>().manager;
    AudioManager* m = cached.get();
    if (!m || !m->isAlive()) {
        m = scene->FindFirst<AudioManager>();
        cached = Ref<AudioManager>(m);
    }
    return m;
}

void AudioManager::OnDestroy() {
    Ref<AudioManager>& cached = scene().Local<CachedManager>().manager;
    // Another manager may be the cached one; its entry must survive this one's end.
    if (cached.get() == this) cached.reset();
}

void AudioManager::PlayMusic(const MusicModel* music, bool fade) {
    if (!music) return;
    if (AudioManager* m = instance()) m->Play(*music, fade);
}

void AudioManager::Play(const MusicModel& music, bool fade) {
    if (!musicSource) return;
    ClipRef clip = Audio::LoadMusic(music.clip);
    float now = GameClock::Time();
    if (clip == musicSource->clip) {
        // Coming back to the clip that still plays while a switch away from
        // it is pending: drop the switch and bring the volume back up from
        // where the fade-out had taken it.
        if (_next) {
            // With _changeAt at 10.0 and now at 9.4, the old clip is down to level 0.6. _changeAt
            // becomes 8.8, so OnFrame's rise goes on from 0.6 without a jump.
            float level = std::clamp((_changeAt - now) / FADE_IN_DURATION, 0.0f, 1.0f);
            _next.reset();
            _changeAt = now - level * FADE_IN_DURATION;
        }
        return;
    }
    if (fade) {
        // Music was started before, so the new clip waits in _next while the old one fades. The
        // very first clip has nothing to replace and rises from silence at once.
        if (_changeAt != DEFAULT_AT) {
            _next = clip;
            _nextStartAt = music.startAt;
            _changeAt = now + FADE_IN_DURATION;
        } else {
            musicSource->SetVolume(0);
            Start(clip, music.startAt);
            _changeAt = now;
        }
    } else {
        musicSource->SetVolume(MusicTop());
        Start(clip, music.startAt);
        // Any time more than a second in the past makes OnFrame treat the rise as complete.
        _changeAt = -5;
    }
}

void AudioManager::Start(const ClipRef& clip, double startAt) {
    _current = clip;
    _next.reset();
    musicSource->clip = clip;
    musicSource->SetTime(startAt);
    musicSource->Play();
}

void AudioManager::OnFrame() {
    if (_changeAt == DEFAULT_AT || !musicSource) return;
    float now = GameClock::Time();
    if (_next) {
        float r = _changeAt - now;
        if (r > 0) {
            musicSource->SetVolume(r * MusicTop());
        } else {
            // Start resets _next before it hands the clip to the source, so passing _next itself
            // by reference would leave the source without a clip.
            ClipRef next = _next;
            Start(next, _nextStartAt);
        }
        return;
    }
    // Also runs after the rise is over, which is how a new music level reaches a clip already
    // playing.
    musicSource->SetVolume(std::clamp(now - _changeAt, 0.0f, 1.0f) * MusicTop());
}

void AudioManager::PlaySound(const ClipRef& clip) {
    AudioManager* m = instance();
    if (m && m->soundSource && clip) m->soundSource->PlayOneShot(clip, _soundLevel);
}

void AudioManager::PlaySound(const std::string& clipName) {
    if (clipName.empty()) return;
    if (AudioManager* m = instance(); m && m->soundSource) PlaySound(Audio::LoadSound(clipName));
}

void AudioManager::SetLevels(float music, float sound) {
    _musicLevel = std::clamp(music, 0.0f, 1.0f);
    _soundLevel = std::clamp(sound, 0.0f, 1.0f);
}

void AudioManager::CheckIfOn(bool audioOff) {
    AudioManager* m = instance();
    if (!m) return;
    if (audioOff) {
        if (m->musicSource) m->musicSource->SetEnabled(false);
        if (m->soundSource) m->soundSource->SetEnabled(false);
        return;
    }
    if (m->soundSource) m->soundSource->SetEnabled(true);
    // Only a source that was off starts over, from the beginning of _current; repeated calls with
    // audio on do not interrupt the music.
    if (MusicSource* music = m->musicSource; music && !music->enabled()) {
        music->SetEnabled(true);
        music->clip = m->_current;
        music->SetTime(0);
        music->Play();
    }
}

}  // namespace dg
