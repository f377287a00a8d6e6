/*
 * Checks the arithmetic behind the difficulty scale on fixed numbers, without driving a course:
 * win rate and time slack give a value from 0 to 1, and the value gives a step from 1 to 10. Rank
 * correlation and the median are checked on small lists, including empty and unequal ones.
 */
#include <gtest/gtest.h>

#include "autopilot/difficulty_score.h"

namespace dg::testing {
namespace {

TEST(DifficultyScoreTest, ValueAndStep) {
    struct Case {
        const char* name;
        float winRate;
        bool timed;
        float slack;
        float value;
        int step;
    };
    // Half won at slack 0.25 fits 0.75 * 0.5 + 0.25 * 0.5 = 0.5. Without a limit only the win rate
    // counts: 0.75 * 0.9 = 0.675. No win at all scores 1 even then, not 0.75.
    const Case cases[] = {
        {"every try won with plenty of time", 1, true, 0.6f, 0, 1},
        {"every try won, no limit", 1, false, 0, 0, 1},
        {"every try won at the last moment", 1, true, 0, 0.25f, 3},
        {"half won with half the plenty left", 0.5f, true, 0.25f, 0.5f, 6},
        {"one in ten won, no limit", 0.1f, false, 0, 0.675f, 7},
        {"none won", 0, true, 0, 1, 10},
        {"none won, no limit", 0, false, 0, 1, 10},
    };
    for (const Case& c : cases) {
        const float value = DifficultyValue(c.winRate, c.timed, c.slack);
        EXPECT_NEAR(value, c.value, 1e-6) << c.name;
        EXPECT_EQ(DifficultyStep(value), c.step) << c.name;
    }
    // Out of range values stay on the scale.
    EXPECT_EQ(DifficultyStep(-1), 1);
    EXPECT_EQ(DifficultyStep(2), 10);
}

TEST(DifficultyScoreTest, SpearmanRanksTiesByTheirMean) {
    struct Case {
        const char* name;
        std::vector<double> a, b;
        double rho;
    };
    // Where no correlation is defined, the result must be 0, not NaN.
    const Case cases[] = {
        {"the same order, other values", {1, 2, 3, 4}, {10, 20, 35, 1000}, 1},
        {"reversed", {1, 2, 3, 4}, {4, 3, 2, 1}, -1},
        // Ranks 1, 2.5, 2.5, 4 against 1..4: 4.5 / sqrt(4.5 * 5).
        {"a tie", {1, 2, 2, 3}, {1, 2, 3, 4}, 0.9486832980505138},
        {"no spread", {5, 5, 5}, {1, 2, 3}, 0},
        {"one value", {1}, {1}, 0},
        {"lengths differ", {1, 2}, {1, 2, 3}, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(SpearmanCorrelation(c.a, c.b), c.rho, 1e-9) << c.name;
}

TEST(DifficultyScoreTest, Median) {
    EXPECT_EQ(Median({}), 0);
    EXPECT_EQ(Median({3, 1, 2}), 2);
    // An even count takes the mean of the middle two, (2 + 3) / 2.
    EXPECT_EQ(Median({4, 1, 3, 2}), 2.5f);
}

}  // namespace
}  // namespace dg::testing
