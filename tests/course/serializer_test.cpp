/*
 * Checks how typed values are saved to and loaded from the main settings store under a key. A
 * failed load yields an empty result, and the log tells the reasons apart: a missing key and
 * undecodable text each warn.
 */
#include "course/serializer.h"

#include <gtest/gtest.h>

#include "course/course_model.h"

namespace dg {
namespace {

class SerializerTest : public ::testing::Test {
  protected:
    // Gives each test a new main store, so no key carries over from another test.
    void SetUp() override { SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:")); }
    LogCapture log;
};

TEST_F(SerializerTest, MissingKeyWarnsDoesntExist) {
    Serializer<StringList> serializer("test_progress");
    EXPECT_EQ(serializer.saveKey(), "test_progress");
    EXPECT_FALSE(serializer.Load());
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "[CACHE - test_progress] Load failed. Exception=Doesn't exist"));
}

TEST_F(SerializerTest, UndecodableTextWarnsWithTheDecodersMessage) {
    SettingsStore::Main().SetString("key", "abc");
    EXPECT_FALSE(Serializer<StringList>("key").Load());
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[CACHE - key] Load failed. Exception=The input"));
}

TEST_F(SerializerTest, SaveLoadAndClear) {
    Serializer<StringList> serializer("key");
    ASSERT_TRUE(serializer.Save({"001", "002"}));
    EXPECT_EQ(serializer.Load(), (StringList{"001", "002"}));
    // Another kind of value under the key is nothing, without a warning.
    Serializer<CourseModel> course("key");
    EXPECT_FALSE(course.Load());
    // The key still holds the string list, so the course load fails on the kind of value, not on
    // missing or broken text.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    serializer.Clear();
    EXPECT_FALSE(SettingsStore::Main().HasKey("key"));
}

}  // namespace
}  // namespace dg
