/*
 * Plays clips through music and sound sources into a fake device and reads back what the device
 * was told. The fixture writes small WAV files into a temporary asset folder, points Paths at it
 * and hands the fake to Audio, and it undoes these global settings at the end. Music position
 * comes from the game clock, so the tests move it on with Run and no real audio hardware is
 * involved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/music_source.h"
#include "platform/audio/sound_source.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

// Writes the lowest byte first, as WAV requires, whatever the byte order of the host: 8000 is
// 0x1F40 and comes out as 40 1F 00 00.
void Put32(std::ofstream& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::ofstream& out, uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
}

// A silent mono 16-bit WAV of `seconds` at 8 kHz.
void WriteWav(const fs::path& path, double seconds) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    // Two bytes a sample: 2 s give 32000 bytes, 0.25 s gives 4000.
    uint32_t data = static_cast<uint32_t>(seconds * 8000) * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for the WAVE tag, 24 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    Put32(out, 36 + data);
    out.write("WAVEfmt ", 8);
    // A 16-byte format chunk follows: PCM, one channel, 8000 samples and 16000 bytes a second, 2
    // bytes a frame, 16 bits a sample.
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, 8000);
    Put32(out, 16000);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, data);
    std::vector<char> zeros(data, 0);
    out.write(zeros.data(), data);
}

// Turns device calls into lines of text, so a test can compare the newest line or count them.
// Times and volumes are cut to whole numbers: a start at 0.5 s reads "at 0", a volume of 0.5 reads
// "vol 50".
class FakeDevice : public AudioDevice {
  public:
    std::vector<std::string> log;
    void PlayMusic(AudioClip& c, double at, bool loop, float volume) override {
        log.push_back("music " + c.name + " at " + std::to_string(static_cast<int>(at)) +
                      (loop ? " loop" : " once") + " vol " +
                      std::to_string(static_cast<int>(volume * 100)));
    }
    void StopMusic() override { log.push_back("stop music"); }
    void SetMusicVolume(float v) override {
        log.push_back("volume " + std::to_string(static_cast<int>(v * 100)));
    }
    void PlaySound(AudioClip& c, float v) override {
        log.push_back("sound " + c.name + " vol " + std::to_string(static_cast<int>(v * 100)));
    }
    void StopSounds() override { log.push_back("stop sounds"); }
};

class AudioTest : public testing::SceneFixture {
  protected:
    AudioTest() {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("dg_audio_" + std::to_string(::getpid()));
        WriteWav(dir / "audio/music/loop.wav", 2.0);
        WriteWav(dir / "audio/sfx/click.wav", 0.25);
        fs::create_directories(dir / "audio/sfx");
        std::ofstream(dir / "audio/sfx/broken.wav") << "not a sound";
        Paths::SetAssetDir(dir.string());
        Audio::Reset();
        Audio::SetDevice(&device);
        node = scene->CreateNode("Audio");
        music = node->AddBehaviour<MusicSource>();
        sound = node->AddBehaviour<SoundSource>();
    }
    ~AudioTest() override {
        // The device is a member of this fixture, so Audio has to let go of it before it is
        // destroyed.
        Audio::SetDevice(nullptr);
        Audio::Reset();
        Paths::SetAssetDir("");
        fs::remove_all(dir);
    }
    fs::path dir;
    FakeDevice device;
    Node* node;
    MusicSource* music;
    SoundSource* sound;
};

TEST_F(AudioTest, ClipsKnowTheirLengthAndMissingOnesAreSilent) {
    LogCapture log;
    EXPECT_NEAR(Audio::LoadMusic("loop")->length, 2.0, 1e-6);
    EXPECT_NEAR(Audio::LoadSound("click")->length, 0.25, 1e-6);
    EXPECT_EQ(Audio::LoadMusic("loop"), Audio::LoadMusic("loop"));  // read once
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    for (const char* name : {"nothing_here", "broken"}) {
        ClipRef clip = Audio::LoadSound(name);
        EXPECT_TRUE(clip->silent()) << name;
        EXPECT_EQ(clip->length, 0) << name;
        // A second load of a bad name must add no error, which leaves two for the two names.
        Audio::LoadSound(name);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 2);  // once per name
}

TEST_F(AudioTest, MusicFollowsTheGameClockAndLoops) {
    music->clip = Audio::LoadMusic("loop");
    music->SetTime(0.5);
    music->SetVolume(0.5f);
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(device.log.back(), "music loop at 0 loop vol 50");
    Run(1.0);
    // The tolerance is slightly more than one frame of 1/60 s.
    EXPECT_NEAR(music->time(), 1.5, 0.02);
    Run(1.0);  // past the end: round again
    EXPECT_NEAR(music->time(), 0.5, 0.02);
    EXPECT_TRUE(music->isPlaying());
    music->loop = false;
    // From 0.5 s, two more seconds run past the 2 s end. Without looping the music stops there and
    // its time returns to 0.
    Run(2.0);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->time(), 0);
    EXPECT_EQ(device.log.back(), "stop music");
}

TEST_F(AudioTest, DisabledSourcesAreSilentAndStaySo) {
    music->clip = Audio::LoadMusic("loop");
    music->Play();
    music->SetEnabled(false);
    // The update after disabling is where the stop is expected to have reached the device.
    Audio::Update();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(device.log.back(), "stop music");
    music->SetEnabled(true);
    Audio::Update();
    EXPECT_FALSE(music->isPlaying());  // enabling does not resume
    music->SetEnabled(false);
    // The log length is kept to show that Play on a disabled source sends nothing at all to the
    // device.
    size_t heard = device.log.size();
    music->Play();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(device.log.size(), heard);

    ClipRef click = Audio::LoadSound("click");
    sound->volume = 0.5f;
    sound->PlayOneShot(click, 0.5f);
    // Without a scale the shot plays at the source's own volume, 0.5; the one before it was scaled
    // by a further half.
    sound->PlayOneShot(click);
    EXPECT_EQ(sound->playCount(), 2);
    EXPECT_EQ(device.log.back(), "sound click vol 50");
    sound->SetEnabled(false);
    sound->PlayOneShot(click);
    EXPECT_EQ(sound->playCount(), 2);
}

TEST_F(AudioTest, WithoutADeviceTheStateStillMoves) {
    Audio::SetDevice(nullptr);
    music->clip = Audio::LoadMusic("nothing_here");
    music->Play();
    Run(0.5);
    // The missing clip has length 0, yet music that loops by default does not count as finished.
    EXPECT_TRUE(music->isPlaying());
    sound->PlayOneShot(Audio::LoadSound("click"));
    EXPECT_EQ(sound->playCount(), 1);
    EXPECT_TRUE(device.log.empty());
}

}  // namespace
}  // namespace dg
