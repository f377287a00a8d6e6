#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/log.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

class SettingsStoreFile : public ::testing::Test {
  protected:
    SettingsStoreFile() {
        dir = fs::temp_directory_path() /
              ("driftgrid-settings-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "settings.db").string();
    }
    ~SettingsStoreFile() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

TEST(SettingsStoreMemory, IntegersStringsKeysAndDeletion) {
    SettingsStore s(":memory:");
    EXPECT_FALSE(s.HasKey("FIRST_CINEMATIC"));
    EXPECT_EQ(s.GetInt("FIRST_CINEMATIC", 7), 7);
    s.SetInt("FIRST_CINEMATIC", 1);
    s.SetString("test_progress", std::string("a\0b", 3));
    EXPECT_EQ(s.GetInt("FIRST_CINEMATIC"), 1);
    EXPECT_EQ(s.GetString("test_progress"), std::string("a\0b", 3));
    // A key holds one value: the type it was last written with.
    EXPECT_EQ(s.GetString("FIRST_CINEMATIC", "none"), "none");
    s.SetString("FIRST_CINEMATIC", "x");
    EXPECT_EQ(s.GetInt("FIRST_CINEMATIC", -1), -1);
    EXPECT_TRUE(s.DeleteKey("FIRST_CINEMATIC"));
    EXPECT_FALSE(s.HasKey("FIRST_CINEMATIC"));
    EXPECT_TRUE(s.DeleteAll());
    EXPECT_FALSE(s.HasKey("test_progress"));
}

TEST(SettingsStoreMemory, KeysAreData) {
    SettingsStore s(":memory:");
    const std::string hostile = "x'); DROP TABLE settings; --";
    s.SetInt(hostile, 3);
    s.SetInt("other", 4);
    EXPECT_EQ(s.GetInt(hostile), 3);
    EXPECT_EQ(s.GetInt("other"), 4);
}

TEST_F(SettingsStoreFile, AWriteSurvivesTheProcessBeingKilled) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore s(path);
        s.SetInt("NO_AUDIO_FLAG", 1);
        s.SetString("test_progress", "AAEAAAD/////AQAAAAAAAAA=");
        raise(SIGKILL);  // no destructor, no close
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    SettingsStore s(path);
    EXPECT_FALSE(s.recovered());
    EXPECT_EQ(s.GetInt("NO_AUDIO_FLAG"), 1);
    EXPECT_EQ(s.GetString("test_progress"), "AAEAAAD/////AQAAAAAAAAA=");
}

TEST_F(SettingsStoreFile, ACorruptFileIsKeptAsideAndReplacedOnce) {
    {
        std::ofstream f(path, std::ios::binary);
        f << "this is not a settings store, just some bytes that were there before";
    }
    LogCapture log;
    SettingsStore s(path);
    EXPECT_TRUE(s.recovered());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(fs::exists(path + ".corrupt"));
    EXPECT_TRUE(s.SetInt("FIRST_CINEMATIC", 1));
    EXPECT_EQ(s.GetInt("FIRST_CINEMATIC"), 1);
    // The damaged file is kept as it was.
    std::ifstream kept(path + ".corrupt");
    std::string content((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_NE(content.find("not a settings store"), std::string::npos);
}

TEST_F(SettingsStoreFile, ValuesPersistAcrossReopen) {
    {
        SettingsStore s(path);
        s.SetInt("END_CINEMATIC", 1);
    }
    SettingsStore again(path);
    EXPECT_EQ(again.GetInt("END_CINEMATIC"), 1);
    EXPECT_FALSE(again.recovered());
}

}  // namespace
}  // namespace dg
