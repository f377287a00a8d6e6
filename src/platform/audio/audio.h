#pragma once
#include <string>

#include "platform/audio/audio_clip.h"

namespace dg {

class AudioDevice;

// Clips by name, and the device that plays them.
class Audio {
  public:
    // "main_menu" loads assets/audio/music/main_menu.ogg. Each name is read
    // once; a missing file is logged once as an error and gives a silent clip.
    static ClipRef LoadMusic(const std::string& name);
    // "button" loads assets/audio/sfx/button.wav (or .ogg).
    static ClipRef LoadSound(const std::string& name);

    static void SetDevice(AudioDevice* device);
    static AudioDevice* device();
    static void Reset();  // forgets loaded clips (tests)
    // Drops what the device made of every clip, before the device closes.
    static void ForgetDeviceData();
    // Once a frame, from the backend: silences sources that were disabled.
    static void Update();
};

}  // namespace dg
