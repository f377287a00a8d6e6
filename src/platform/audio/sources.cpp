/*
 * Implements the music and sound sources on top of the optional device. Music sources register
 * themselves in a list and compete for one stream: the last to Play becomes g_owner, and only the
 * owner may change or stop what the device plays. Positions advance by the game clock, so they do
 * not depend on the device.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/music_source.h"
#include "platform/audio/sound_source.h"
#include "platform/game_clock.h"
#include "platform/node.h"

namespace dg {

namespace {
// In creation order; the device has one music stream, held by `g_owner`.
std::vector<MusicSource*>& MusicSources() {
    static std::vector<MusicSource*> sources;
    return sources;
}
MusicSource* g_owner = nullptr;

bool Audible(const Behaviour& b) {
    return b.isAlive() && b.enabled() && b.node().activeInHierarchy();
}
}  // namespace

void Audio::Update() {
    for (MusicSource* s : MusicSources())
        if (!s->audible()) s->Silence();
}

MusicSource::MusicSource() {
    _hooks = kFrameHook;
    MusicSources().push_back(this);
}

// Silence also clears g_owner, so neither it nor the list keeps a pointer to a dead source.
MusicSource::~MusicSource() {
    Silence();
    auto& all = MusicSources();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool MusicSource::audible() const {
    return Audible(*this);
}

void MusicSource::Play() {
    if (!audible()) return;
    _playing = true;
    g_owner = this;
    if (AudioDevice* d = Audio::device()) {
        // A missing or silent clip still takes the stream, so the previous owner's music has to be
        // stopped.
        if (clip && !clip->silent())
            d->PlayMusic(*clip, _time, loop, _volume);
        else
            d->StopMusic();
    }
}

void MusicSource::Stop() {
    _time = 0;
    Silence();
}

// Keeps the position, unlike Stop, so a later Play resumes there. A source that lost the stream
// leaves the new owner's music running.
void MusicSource::Silence() {
    _playing = false;
    if (g_owner != this) return;
    g_owner = nullptr;
    if (AudioDevice* d = Audio::device()) d->StopMusic();
}

void MusicSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (g_owner == this && _playing)
        if (AudioDevice* d = Audio::device()) d->SetMusicVolume(_volume);
}

void MusicSource::SetTime(double seconds) {
    _time = std::max(0.0, seconds);
    if (clip && clip->length > 0) _time = std::min(_time, clip->length);
    // Play hands the device the new position, restarting the stream there.
    if (isPlaying()) Play();
}

void MusicSource::OnFrame() {
    if (!_playing) return;
    _time += GameClock::DeltaTime();
    double length = clip ? clip->length : 0;
    if (_time < length) return;
    if (loop) {
        // Keeps the overshoot: with a length of 10, a time of 10.2 becomes 0.2.
        _time = length > 0 ? std::fmod(_time, length) : 0;
    } else {
        Stop();
    }
}

void MusicSource::OnDestroy() {
    Silence();
}

void SoundSource::PlayOneShot(const ClipRef& clip, float volumeScale) {
    if (!clip || !Audible(*this)) return;
    // Counted before the device is consulted, so silent clips and runs without sound count too.
    ++_played;
    _last = clip;
    if (AudioDevice* d = Audio::device())
        if (!clip->silent()) d->PlaySound(*clip, std::clamp(volume * volumeScale, 0.0f, 1.0f));
}

}  // namespace dg
