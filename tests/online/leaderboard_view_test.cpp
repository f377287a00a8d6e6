// The leaderboard's texts and the standing of a fresh run, and which ghosts
// an online course races.
#include <gtest/gtest.h>

#include "online/leaderboard_view.h"
#include "online/online_ghosts.h"

namespace dg {
namespace {

LeaderboardEntryModel Entry(int rank, int player, int ms) {
    return {rank, player, "p" + std::to_string(player), ms, -1};
}

TEST(LeaderboardView, RunTimesShowHundredthsAndMinutes) {
    const struct {
        int ms;
        const char* text;
    } cases[] = {{0, "0.00"},        {6603, "6.60"},     {9999, "9.99"}, {59999, "59.99"},
                 {60000, "1:00.00"}, {65209, "1:05.20"}, {-5, "0.00"}};
    for (const auto& c : cases) EXPECT_EQ(LeaderboardView::FormatRunTime(c.ms), c.text) << c.ms;
}

TEST(LeaderboardView, FreshRunRanksAmongOthersOnly) {
    LeaderboardModel board;
    board.entries = {Entry(1, 7, 5000), Entry(2, 9, 6000), Entry(3, 3, 7000)};
    const struct {
        int player, ms, rank;
    } cases[] = {
        {4, 4000, 1},  // fastest of all
        {4, 6000, 3},  // an equal time ranks after the one set first
        {4, 9000, 4},  // last of a board with room
        {9, 5500, 2},  // the player's own old entry is replaced, not raced
        {7, 8000, 3},  // slower than their own best: still ranked among the others
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeaderboardView::RankAmong(board, c.player, c.ms), c.rank)
            << c.player << " " << c.ms;
}

TEST(LeaderboardView, FullBoardLeavesSlowRunsOut) {
    LeaderboardModel board;
    for (int i = 1; i <= 10; ++i) board.entries.push_back(Entry(i, 100 + i, 1000 * i));
    EXPECT_EQ(LeaderboardView::RankAmong(board, 1, 500), 1);
    EXPECT_EQ(LeaderboardView::RankAmong(board, 1, 9500), 10);
    EXPECT_EQ(LeaderboardView::RankAmong(board, 1, 10000), 0);
    // Their own entry on the board leaves room for the new time.
    EXPECT_EQ(LeaderboardView::RankAmong(board, 110, 10000), 10);
}

TEST(LeaderboardView, RowsMarkTheOwnEntryAndStopAtTheRowCount) {
    LeaderboardModel board;
    board.entries = {Entry(1, 7, 5000), Entry(2, 9, 6000), Entry(3, 3, 7000)};
    EXPECT_EQ(LeaderboardView::RowsText(board, 9, 2),
              "1  p7  5.00\n<color=#FFC93C>2  p9  6.00</color>");
    EXPECT_EQ(LeaderboardView::RowsText(board, 0, 5).find("<color"), std::string::npos);
    EXPECT_EQ(LeaderboardView::OwnText(board), "");
    board.own = Entry(14, 9, 7120);
    EXPECT_EQ(LeaderboardView::OwnText(board), "Your best: #14  7.12");
}

Run RunWithSeed(uint32_t seed) {
    Run run;
    run.seed = seed;
    return run;
}

TEST(OnlineGhosts, RaceTheBestAndYourBest) {
    const std::optional<dg::Run> best = RunWithSeed(11);
    const RivalRun sameOrder{"Neo", RunWithSeed(11)}, otherOrder{"Neo", RunWithSeed(22)};
    const struct {
        const char* name;
        bool fight;
        std::optional<dg::Run> best;
        std::optional<RivalRun> rival;
        size_t ghosts;
        std::optional<uint32_t> seed;
    } cases[] = {
        {"nothing to race", false, std::nullopt, std::nullopt, 0, std::nullopt},
        {"your best alone", false, best, std::nullopt, 1, std::nullopt},
        {"both on a course", false, best, otherOrder, 2, std::nullopt},
        {"fight: the best's order", true, best, std::nullopt, 1, 11u},
        {"fight: the rival's order", true, best, otherOrder, 1, 22u},
        {"fight: both in one order", true, best, sameOrder, 2, 11u},
    };
    for (const auto& c : cases) {
        StoryGhostPlan plan = PlanOnlineGhosts(c.fight, c.best, c.rival);
        EXPECT_EQ(plan.ghosts.size(), c.ghosts) << c.name;
        EXPECT_EQ(plan.seed, c.seed) << c.name;
        if (c.rival) {
            EXPECT_EQ(plan.ghosts.front().name, "Neo") << c.name;
        }
        EXPECT_EQ(plan.title.empty(), c.ghosts == 0) << c.name;
    }
}

}  // namespace
}  // namespace dg
