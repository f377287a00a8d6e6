/*
 * Plays clips through SDL_mixer: one music stream plus a pool of channels for short sounds. Open
 * tries the real driver, then the dummy one, and registers the object with Audio only on success.
 * The mixer's form of a file is loaded on first play and stored in the clip itself, which is why
 * Close has to clear it from the clips before shutting the mixer down.
 */
#include "platform/audio/sdl_mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/log.h"

namespace dg {

namespace {
// ALSA prints its own lines straight to stderr while SDL probes for a card
// ("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'" and more);
// SDL's error already says what failed, so those lines are dropped. The
// library is the one SDL uses (same soname); without it there is nothing
// to silence.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void DropAlsaLine(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    static bool done = false;
    if (done) return;
    // Set before the attempt, so a missing library is not looked up again.
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);  // kept loaded: it holds our handler
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(DropAlsaLine);
}

bool TryOpen() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Undoes the first step when the second fails, so the next attempt initialises audio
        // afresh and can pick another driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Adding 0.5 rounds to nearest: 0.7 of 128 is 89.6 and becomes 90 instead of 89.
int MixVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}
}  // namespace

bool SdlMixerDevice::Open() {
    if (_open) return true;
    Mix_Init(MIX_INIT_OGG);
    SilenceAlsa();
    if (!TryOpen()) {
        Log::Warning(std::string("no sound device (") + SDL_GetError() +
                     "); the game runs without sound");
        // Override priority makes the hint win over a driver named in the environment; the second
        // TryOpen then picks it up.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!TryOpen()) {
            Log::Warning(std::string("the dummy sound driver failed too: ") + SDL_GetError());
            return false;
        }
    }
    Mix_AllocateChannels(16);
    _open = true;
    Audio::SetDevice(this);
    return true;
}

// Order matters: sources lose the device first, playback halts, and music and chunks are freed
// while the mixer is still open. A second call, such as the destructor's after an explicit Close,
// returns at once.
void SdlMixerDevice::Close() {
    if (!_open) return;
    if (Audio::device() == this) Audio::SetDevice(nullptr);
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Audio::ForgetDeviceData();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _open = false;
}

void SdlMixerDevice::Update() {
    Audio::Update();
}

void SdlMixerDevice::PlayMusic(AudioClip& clip, double startSeconds, bool loop, float volume) {
    if (!clip.deviceData) {
        Mix_Music* m = Mix_LoadMUS(clip.path.c_str());
        if (!m) {
            Log::Error("could not play " + clip.path + ": " + Mix_GetError());
            clip.path.clear();  // silent from now on, and reported once
            return;
        }
        clip.deviceData =
            std::shared_ptr<void>(m, [](void* p) { Mix_FreeMusic(static_cast<Mix_Music*>(p)); });
    }
    auto* m = static_cast<Mix_Music*>(clip.deviceData.get());
    Mix_VolumeMusic(MixVolume(volume));
    Mix_PlayMusic(m, loop ? -1 : 1);
    // The position applies to music that is already playing, so it has to follow Mix_PlayMusic.
    if (startSeconds > 0) Mix_SetMusicPosition(startSeconds);
}

void SdlMixerDevice::StopMusic() {
    Mix_HaltMusic();
}

void SdlMixerDevice::SetMusicVolume(float volume) {
    Mix_VolumeMusic(MixVolume(volume));
}

// Here deviceData holds a Mix_Chunk, in PlayMusic a Mix_Music, so the same clip must not be passed
// to both.
void SdlMixerDevice::PlaySound(AudioClip& clip, float volume) {
    if (!clip.deviceData) {
        Mix_Chunk* c = Mix_LoadWAV(clip.path.c_str());
        if (!c) {
            Log::Error("could not play " + clip.path + ": " + Mix_GetError());
            clip.path.clear();
            return;
        }
        clip.deviceData =
            std::shared_ptr<void>(c, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
    }
    // -1 picks a free channel. With all 16 busy the result is negative and the sound is dropped.
    // The volume comes after because the channel is not known before.
    int channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(clip.deviceData.get()), 0);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

void SdlMixerDevice::StopSounds() {
    Mix_HaltChannel(-1);
}

}  // namespace dg
