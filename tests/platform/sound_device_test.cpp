#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/audio/sdl_mixer_device.h"
#include "platform/log.h"

namespace dg {
namespace {

// Whatever the process writes to stderr while alive, kept in a temp file.
class StderrCapture {
  public:
    StderrCapture() {
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / "driftgrid-stderr-XXXXXX").string();
        int fd = mkstemp(pattern.data());
        _path = pattern;
        std::fflush(stderr);
        _saved = dup(STDERR_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture() {
        Restore();
        std::filesystem::remove(_path);
    }
    std::string Text() {
        Restore();
        std::ifstream f(_path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    }

  private:
    void Restore() {
        if (_saved < 0) return;
        std::fflush(stderr);
        dup2(_saved, STDERR_FILENO);
        close(_saved);
        _saved = -1;
    }
    std::string _path;
    int _saved = -1;
};

// With a sound card or without one, opening the device writes nothing of
// its own to the terminal: no card is one warning through the log, and the
// sound library's probing lines never show.
TEST(SoundDevice, NoCardIsOneWarningAndNoLibraryNoise) {
    LogCapture log;
    StderrCapture err;
    SdlMixerDevice device;
    EXPECT_TRUE(device.Open());
    device.Close();
    std::string text = err.Text();
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
    EXPECT_EQ(text, "");
    EXPECT_LE(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    for (const LogLine& line : log.lines())
        EXPECT_EQ(line.text.rfind("no sound device (", 0), 0u) << line.text;
}

}  // namespace
}  // namespace dg
