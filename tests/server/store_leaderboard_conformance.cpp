// The checked best times and the daily course, the same on every back end.
#include <algorithm>
#include <chrono>
#include <set>
#include <tuple>

#include "store_conformance.h"

namespace dg::testing {
namespace {

// The course's stored hash, as the fixture's Upload makes it.
std::string ShaOf(const std::string& stream) {
    // The padding has to match the fixture's exactly. "original" has 8 characters, so it becomes
    // 24 zeros followed by the word. putBestRun compares this hash with the course's own, so a
    // different padding would turn the runs below into COURSE_CHANGED.
    return stream.size() >= 32 ? stream.substr(0, 32)
                               : std::string(32 - stream.size(), '0') + stream;
}

BestRunResult Best(Store& store, int32_t course, const std::string& stream, int32_t player,
                   int32_t ms, const std::string& run) {
    // The two times add up to 60000, so a run of 10000 ms is stored with 50000 ms left, which the
    // rank test checks.
    return store.putBestRun({course, player, ShaOf(stream), ms, 60000 - ms, run});
}

// Keeps the store's order, so comparing the result with a list checks the ranking as well as the
// times. Entries past the tenth are cut off.
std::vector<std::pair<int32_t, int32_t>> Top(Store& store, int32_t course) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const LeaderboardEntry& e : store.leaderboard(course, 0, 10).top)
        out.push_back({e.playerId, e.elapsedMs});
    return out;
}

// Whole days since the epoch in UTC: the integer division drops the rest of the day, so second
// 86399 is still day 0 and 86400 is day 1.
int64_t Today() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count() /
           86400;
}

// Returns a list rather than a single id, so that a test can tell "nothing picked" from a pick and
// also see that no second course comes along.
std::vector<int32_t> Daily(Store& store, int64_t day) {
    ListQuery q;
    q.query = Store::DAILY_QUERY;
    q.day = day;
    q.verifiedOnly = true;
    std::vector<int32_t> out;
    for (const CourseSummary& c : store.list(q)) out.push_back(c.id);
    return out;
}

// Times in order by player (index into players), and the board they leave.
struct BestCase {
    const char* name;
    // The last element is the status putBestRun must return for that run, given the runs before
    // it.
    std::vector<std::tuple<int, int32_t, BestRunStatus>> runs;
    std::vector<std::pair<int, int32_t>> board;
};

TEST_P(StoreConformance, EachPlayerKeepsTheirBestAndTiesGoToTheFirst) {
    const std::vector<BestCase> cases = {
        {"a slower run keeps the best",
         {{1, 9000, BestRunStatus::NEW_BEST}, {1, 9500, BestRunStatus::NOT_BETTER}},
         {{1, 9000}}},
        {"a faster run replaces it",
         {{1, 9000, BestRunStatus::NEW_BEST}, {1, 8000, BestRunStatus::NEW_BEST}},
         {{1, 8000}}},
        {"an equal time is no new best",
         {{1, 9000, BestRunStatus::NEW_BEST}, {1, 9000, BestRunStatus::NOT_BETTER}},
         {{1, 9000}}},
        {"ranked by time, then the earlier",
         {{1, 9000, BestRunStatus::NEW_BEST},
          {2, 7000, BestRunStatus::NEW_BEST},
          {3, 9000, BestRunStatus::NEW_BEST}},
         {{2, 7000}, {1, 9000}, {3, 9000}}},
    };
    int n = 0;
    for (const BestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database, so each has its own stream and thus its own course and
        // board.
        std::string stream = std::string("board-") + c.name;
        std::vector<int32_t> players;
        // n goes up with each player, not with each case: the first case uses numbers 10, 21, 32
        // and 43, the second 50, 61, 72 and 83. No device hash is used twice, so no player carries
        // over.
        for (int i = 0; i < 4; ++i) players.push_back(Player(10 * ++n + i));
        int32_t id = Upload(players[0], stream).id;
        // The counter gives every run bytes of its own. Were two players to send the same bytes,
        // the second would get DUPLICATE instead of the status under test.
        int k = 0;
        for (const auto& [who, ms, status] : c.runs)
            EXPECT_EQ(
                Best(*store, id, stream, players[who], ms, stream + " run " + std::to_string(++k))
                    .status,
                status);
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (const auto& [who, ms] : c.board) expected.push_back({players[who], ms});
        EXPECT_EQ(Top(*store, id), expected);
    }
}

// Twelve players finish in 1000 to 12000 ms while the board is asked for ten, so the last one's
// own entry must be ranked by counting and cannot be read off the top list.
TEST_P(StoreConformance, OwnRankIsCountedBeyondTheTop) {
    int32_t owner = Player(0);
    int32_t id = Upload(owner, "crowded").id;
    std::vector<int32_t> players;
    for (int i = 1; i <= 12; ++i) {
        players.push_back(Player(i));
        Best(*store, id, "crowded", players.back(), 1000 * i, "run " + std::to_string(i));
    }
    Leaderboard board = store->leaderboard(id, players[11], 10);
    ASSERT_EQ(board.top.size(), 10u);
    EXPECT_EQ(board.top[0].rank, 1);
    EXPECT_EQ(board.top[9].rank, 10);
    // The tenth player took 10000 ms, and Best stores 60000 - 10000 as the time left.
    EXPECT_EQ(board.top[9].timeLeftMs, 50000);
    ASSERT_TRUE(board.own);
    EXPECT_EQ(board.own->rank, 12);
    EXPECT_EQ(board.own->elapsedMs, 12000);
    EXPECT_FALSE(store->leaderboard(id, owner, 10).own);  // no entry of their own

    // Ranks start at 1, so rank 2 is players[1] with 2000 ms. Rank 13 lies past the twelve entries
    // and rank 0 before the first; both give an empty result.
    auto second = store->leaderboardRun(id, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->first.playerId, players[1]);
    EXPECT_EQ(second->second, "run 2");
    EXPECT_FALSE(store->leaderboardRun(id, 13));
    EXPECT_FALSE(store->leaderboardRun(id, 0));
}

TEST_P(StoreConformance, AnotherPlayersRunBytesAreRefused) {
    int32_t owner = Player(0), first = Player(1), copier = Player(2);
    int32_t id = Upload(owner, "contested").id;
    ASSERT_EQ(Best(*store, id, "contested", first, 5000, "the top run").status,
              BestRunStatus::NEW_BEST);
    // The copier has no entry yet, so any time would be a new best for them. The refusal can rest
    // only on the bytes.
    EXPECT_EQ(Best(*store, id, "contested", copier, 5000, "the top run").status,
              BestRunStatus::DUPLICATE);
    // Their own bytes again are only not better.
    EXPECT_EQ(Best(*store, id, "contested", first, 5000, "the top run").status,
              BestRunStatus::NOT_BETTER);
    EXPECT_EQ(Top(*store, id), (std::vector<std::pair<int32_t, int32_t>>{{first, 5000}}));
}

TEST_P(StoreConformance, ARunOnOtherBytesOrADeletedCourseIsRefused) {
    int32_t owner = Player(0), racer = Player(1);
    int32_t id = Upload(owner, "original").id;
    // The course exists, but the hash sent is that of other bytes.
    EXPECT_EQ(Best(*store, id, "other bytes", racer, 5000, "r").status,
              BestRunStatus::COURSE_CHANGED);
    EXPECT_EQ(Best(*store, id + 100, "original", racer, 5000, "r").status,
              BestRunStatus::COURSE_CHANGED);
    // The same time and bytes count as a new best here, which they could not if the first refused
    // call had stored them.
    ASSERT_EQ(Best(*store, id, "original", racer, 5000, "r").status, BestRunStatus::NEW_BEST);

    // New bytes make a new board: the old times were set on another course.
    ASSERT_EQ(Upload(owner, "replaced", id).status, StoreStatus::OK);
    EXPECT_TRUE(Top(*store, id).empty());
    // 6000 ms is slower than the 5000 ms set before the replacement, so NEW_BEST shows that the
    // old time no longer counts for this player.
    ASSERT_EQ(Best(*store, id, "replaced", racer, 6000, "r2").status, BestRunStatus::NEW_BEST);

    ASSERT_EQ(store->deleteCourse(id, owner, ""), StoreStatus::OK);
    EXPECT_TRUE(Top(*store, id).empty());
    EXPECT_FALSE(store->leaderboardRun(id, 1));
    // 4000 ms would beat the last 6000 ms, so it is the missing course and not the time that
    // refuses it.
    EXPECT_EQ(Best(*store, id, "replaced", racer, 4000, "r3").status,
              BestRunStatus::COURSE_CHANGED);
}

TEST_P(StoreConformance, ABannedPlayersEntriesGo) {
    int32_t owner = Player(0), cheat = Player(1), fair = Player(2);
    int32_t theirs = Upload(cheat, "the cheat's course").id;
    int32_t other = Upload(owner, "someone's course").id;
    Best(*store, other, "someone's course", cheat, 1000, "c1");
    Best(*store, other, "someone's course", fair, 2000, "f1");
    Best(*store, theirs, "the cheat's course", fair, 3000, "f2");
    ASSERT_EQ(store->banPlayer(cheat, "mod-a"), StoreStatus::OK);
    EXPECT_EQ(Top(*store, other), (std::vector<std::pair<int32_t, int32_t>>{{fair, 2000}}));
    // With the banned player's 1000 ms gone, the 2000 ms entry moves up from rank 2 to rank 1.
    EXPECT_EQ(store->leaderboard(other, fair, 10).own->rank, 1);
    // The entry here belongs to the player who was not banned. It goes because the course itself
    // was the banned player's.
    EXPECT_FALSE(store->leaderboardRun(theirs, 1));
}

TEST_P(StoreConformance, TheDailyCourseIsKeptForTheDayAndListedLast) {
    EXPECT_EQ(Store::QueryNames().front(), "Newest");
    EXPECT_EQ(Store::QueryNames().back(), Store::DAILY_QUERY);
    const int64_t tomorrow = Today() + 1;
    EXPECT_TRUE(Daily(*store, tomorrow).empty());  // nothing to pick yet

    int32_t owner = Player(0);
    std::vector<int32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(Upload(owner, "daily " + std::to_string(i)).id);
    // Its id is left out of ids, so picking it would fail the search below.
    Upload(owner, "unverified", -1, "", false);
    // The same day was asked for while the store was empty, so an empty answer must not be kept as
    // that day's pick.
    std::vector<int32_t> picked = Daily(*store, tomorrow);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), picked[0]), ids.end());

    // Later uploads change nothing that day; another instance sees the same.
    Upload(Player(1), "a late course");
    EXPECT_EQ(Daily(*store, tomorrow), picked);
    Store again(StoreOptions{connect, 1, 1});
    // The second Store shares nothing with the first but the connection factory, so the pick has
    // to live in the database.
    EXPECT_EQ(Daily(again, tomorrow), picked);

    // Only a pick that is gone is picked again.
    ASSERT_EQ(store->deleteCourse(picked[0], owner, ""), StoreStatus::OK);
    std::vector<int32_t> repicked = Daily(*store, tomorrow);
    ASSERT_EQ(repicked.size(), 1u);
    // Five verified courses remain to pick from: four of the first five and the late one.
    EXPECT_NE(repicked[0], picked[0]);

    ListQuery second;
    second.query = Store::DAILY_QUERY;
    second.day = tomorrow;
    second.offset = 15;
    EXPECT_TRUE(store->list(second).empty());

    // Days pick apart: over a few weeks more than one course comes up.
    std::set<int32_t> seen;
    // These are 29 days, from tomorrow + 1 to tomorrow + 29. at(0) throws if a day has no pick,
    // which fails the test.
    for (int64_t d = tomorrow + 1; d < tomorrow + 30; ++d) seen.insert(Daily(*store, d).at(0));
    EXPECT_GT(seen.size(), 1u);
}

}  // namespace
}  // namespace dg::testing
