/*
 * Checks how flags and course progress are kept in the settings store: flags as integers under
 * their own keys, progress as encoded text under a key that begins with the save's prefix. The
 * tests go through Save and then look at the raw store, or put raw values in the store and read
 * them through Save. The fixture gives each test an empty store in memory.
 */
#include "story/save.h"

#include <gtest/gtest.h>

#include "platform/log.h"
#include "story_fixture.h"

namespace dg {
namespace {

using SaveTest = test::StoryTest;

// A flag added to Save has to be added here as well, or the fresh install and clear tests will not
// cover it.
const char* const kFlags[] = {Save::TUTORIAL, Save::REVEAL_CINEMATIC, Save::END_CINEMATIC,
                              Save::NO_AUDIO_FLAG, Save::EDITOR_TUTORIAL};

TEST_F(SaveTest, FreshInstallHasNoFlagsAndNoProgress) {
    LogCapture log;
    Save save("test");
    for (const char* flag : kFlags) EXPECT_FALSE(save.HasFlag(flag)) << flag;
    EXPECT_FALSE(save.LoadProgress());
    EXPECT_FALSE(SettingsStore::Main().HasKey("test_progress_backup"));
    // Nothing saved yet is no failure: a first start says nothing.
    EXPECT_EQ(log.lines().size(), 0u) << log.lines()[0].text;
}

TEST_F(SaveTest, OnlyOneCountsAsSet) {
    Save save("test");
    // Any stored number other than 1 reads as unset, including those that would be true as a
    // boolean.
    for (int stored : {0, 2, -1, 100}) {
        SettingsStore::Main().SetInt(Save::TUTORIAL, stored);
        EXPECT_FALSE(save.HasFlag(Save::TUTORIAL)) << stored;
    }
    SettingsStore::Main().SetInt(Save::TUTORIAL, 1);
    EXPECT_TRUE(save.HasFlag(Save::TUTORIAL));
}

TEST_F(SaveTest, SettingRecordsAnEventEveryTimeClearingNever) {
    Save save("test");
    save.SetFlag(Save::END_CINEMATIC);
    // The flag is already set, yet a second event is recorded.
    save.SetFlag(Save::END_CINEMATIC, true);
    save.SetFlag(Save::EDITOR_TUTORIAL, false);
    save.ClearFlag(Save::NO_AUDIO_FLAG);
    EXPECT_EQ(Analytics::Recent(),
              (std::vector<std::string>{"Flag_Set_END_CINEMATIC", "Flag_Set_END_CINEMATIC"}));
    EXPECT_TRUE(save.HasFlag(Save::END_CINEMATIC));
    // The fallback of 9 tells a stored 0 from a missing key, so this shows that false was really
    // written.
    EXPECT_EQ(SettingsStore::Main().GetInt(Save::EDITOR_TUTORIAL, 9), 0);
    EXPECT_EQ(SettingsStore::Main().GetInt(Save::NO_AUDIO_FLAG, 9), 0);
}

TEST_F(SaveTest, ClearZeroesFlagsAndDeletesProgressOnly) {
    Save save("test");
    for (const char* flag : kFlags) save.SetFlag(flag);
    save.SaveProgress({"142"});
    SettingsStore::Main().SetString("other", "kept");
    save.Clear();
    for (const char* flag : kFlags) {
        // Flags are set to zero and their keys remain, while the progress key is removed
        // altogether.
        EXPECT_TRUE(SettingsStore::Main().HasKey(flag)) << flag;
        EXPECT_EQ(SettingsStore::Main().GetInt(flag, 9), 0) << flag;
    }
    EXPECT_FALSE(SettingsStore::Main().HasKey("test_progress"));
    EXPECT_EQ(SettingsStore::Main().GetString("other"), "kept");
}

TEST_F(SaveTest, ProgressRoundTripsUnderThePrefixedKey) {
    Save save("test");
    save.SaveProgress({"142", "097"});
    EXPECT_TRUE(SettingsStore::Main().HasKey("test_progress"));
    EXPECT_EQ(save.LoadProgress(), (StringList{"142", "097"}));
    EXPECT_EQ(save.GetProgressSerializer().saveKey(), "test_progress");
}

TEST_F(SaveTest, UnreadableProgressIsKeptBeforeAnythingOverwritesIt) {
    LogCapture log;
    Save save("test");
    SettingsStore::Main().SetString("test_progress", "not base64!");
    // The failed load itself makes the backup, before any save could replace the text.
    EXPECT_FALSE(save.LoadProgress());
    EXPECT_FALSE(save.LoadProgress());  // a second load does not make a second copy
    EXPECT_EQ(SettingsStore::Main().GetString("test_progress_backup"), "not base64!");
    EXPECT_FALSE(SettingsStore::Main().HasKey("test_progress_backup_2"));
    // A different unreadable text gets a numbered key of its own, so the first backup is not
    // overwritten.
    SettingsStore::Main().SetString("test_progress", "also bad");
    EXPECT_FALSE(save.LoadProgress());
    EXPECT_EQ(SettingsStore::Main().GetString("test_progress_backup"), "not base64!");
    EXPECT_EQ(SettingsStore::Main().GetString("test_progress_backup_2"), "also bad");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[CACHE - test_progress] Load failed."));
}

}  // namespace
}  // namespace dg
