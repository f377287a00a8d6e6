/*
 * Checks how a finishing time becomes a medal, how medals and best times are kept in the settings
 * store, and that ghosts can be turned off. MedalFor is tested as a plain function; the rest goes
 * through the main store, which the fixture replaces with an empty one in memory before each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/settings_store.h"
#include "story/ghost_setting.h"
#include "story/medals.h"
#include "story_fixture.h"

namespace dg::test {
namespace {

TEST(MedalFor, FollowsTheAuthorTime) {
    struct Case {
        double elapsed;
        std::optional<double> author;
        Medal medal;
    };
    // The limits are inclusive: against an author time of 40, exactly 40 is still gold and exactly
    // 50 still silver. Without an author time a valid run earns bronze, while a negative or NaN
    // time earns nothing.
    const Case cases[] = {
        {40.0, 40.0, Medal::GOLD},           {39.0, 40.0, Medal::GOLD},
        {40.01, 40.0, Medal::SILVER},        {50.0, 40.0, Medal::SILVER},
        {50.01, 40.0, Medal::BRONZE},        {500.0, 40.0, Medal::BRONZE},
        {10.0, std::nullopt, Medal::BRONZE}, {-1.0, 40.0, Medal::NONE},
        {std::nan(""), 40.0, Medal::NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(MedalFor(c.elapsed, c.author), c.medal) << c.elapsed;
}

using MedalsTest = StoryTest;

TEST_F(MedalsTest, AStoreWithoutThemHoldsNoMedalsAndLeavesTheProgressAlone) {
    SettingsStore::Main().SetString("test_progress", "kept as it was");
    EXPECT_EQ(Medals::Get("142"), Medal::NONE);
    EXPECT_FALSE(Medals::BestTime("142"));
    const Medals::Counts none = Medals::Count();
    EXPECT_EQ(none.gold + none.silver + none.bronze, 0);

    Medals::Record("142", 45, 40.0);
    EXPECT_EQ(SettingsStore::Main().GetString("test_progress"), "kept as it was");
}

TEST_F(MedalsTest, KeepsTheBestMedalAndTheShortestTime) {
    EXPECT_EQ(Medals::Record("142", 38, 40.0), Medal::GOLD);
    // Record returns the medal of this run, here bronze for 60 against 40, while the stored gold
    // and the time of 38 stay.
    EXPECT_EQ(Medals::Record("142", 60, 40.0), Medal::BRONZE);
    EXPECT_EQ(Medals::Get("142"), Medal::GOLD);
    EXPECT_NEAR(*Medals::BestTime("142"), 38, 0.01);
    // 45 against 40 falls in the silver range, so the three courses give one medal of each sort.
    Medals::Record("097", 45, 40.0);
    Medals::Record("001", 99, std::nullopt);
    const Medals::Counts counts = Medals::Count();
    EXPECT_EQ(counts.gold, 1);
    EXPECT_EQ(counts.silver, 1);
    EXPECT_EQ(counts.bronze, 1);
}

TEST_F(MedalsTest, DamagedEntriesReadAsNoMedal) {
    // Only the last entry is well formed. A value out of range, a letter, a fraction and an empty
    // id are each passed over without spoiling the entry 050=3, which reads as gold.
    SettingsStore::Main().SetString(Medals::MEDALS_KEY, "142=7;097=x;001=2.5;;=3;050=3");
    EXPECT_EQ(Medals::Get("142"), Medal::NONE);
    EXPECT_EQ(Medals::Get("097"), Medal::NONE);
    EXPECT_EQ(Medals::Get("001"), Medal::NONE);
    EXPECT_EQ(Medals::Get("050"), Medal::GOLD);
    EXPECT_EQ(Medals::Count().gold, 1);
}

TEST_F(MedalsTest, GhostsAreOnUntilTurnedOff) {
    EXPECT_TRUE(GhostSetting::Enabled());
    GhostSetting::SetEnabled(false);
    EXPECT_FALSE(GhostSetting::Enabled());
    // The key stores 1 for off, so a store without the key reads as ghosts on.
    EXPECT_EQ(SettingsStore::Main().GetInt(GhostSetting::KEY, 0), 1);
    GhostSetting::SetEnabled(true);
    EXPECT_TRUE(GhostSetting::Enabled());
}

}  // namespace
}  // namespace dg::test
