/*
 * Runs one shared set of behaviour tests against a store, once for each parameter the suite is
 * instantiated with. Most tests follow one path: players come from device hashes, upload courses
 * and put runs on them, and the results are read back through course(), list(), the counts and the
 * moderation log. Ids returned by one call feed the next, so the statements inside a test depend
 * on their order. After writes that move counts, several tests expect recount() to return 0, which
 * catches stored counts that drifted from the runs behind them. The WilsonScore test needs no
 * store.
 */
#include "store_conformance.h"

#include <algorithm>
#include <vector>

namespace dg::testing {
namespace {

// playerForDevice() finds or makes a player, and `created` tells which happened. findPlayer() only
// looks, so Hash(3) stays unknown.
TEST_P(StoreConformance, PlayersAreMadeOncePerDevice) {
    PlayerRow first = store->playerForDevice(Hash(1));
    PlayerRow again = store->playerForDevice(Hash(1));
    PlayerRow other = store->playerForDevice(Hash(2));
    EXPECT_TRUE(first.created);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(first.id, again.id);
    EXPECT_NE(first.id, other.id);
    EXPECT_FALSE(store->findPlayer(Hash(3)));
    // Stops the test here if the player is absent, because the next line dereferences the result.
    ASSERT_TRUE(store->findPlayer(Hash(2)));
    EXPECT_EQ(store->findPlayer(Hash(2))->id, other.id);

    // Text is bound, never pasted: quotes are kept as they are.
    EXPECT_EQ(store->setUsername(first.id, "O'Brien\"; DROP TABLE players; --"), StoreStatus::OK);
    EXPECT_EQ(store->findPlayer(Hash(1))->username, "O'Brien\"; DROP TABLE players; --");
    EXPECT_EQ(store->setUsername(9999, "Nobody"), StoreStatus::NOT_FOUND);
}

// The first upload takes one place and its retry takes none, so the loop starts at 1 and ends with
// exactly MAX_COURSES_PER_PLAYER courses. If the retry used a place, the last upload of the loop
// would fail.
TEST_P(StoreConformance, UploadsDedupeAndStopAtTheQuota) {
    int32_t owner = Player(1);
    PutCourseResult first = Upload(owner, "stream-0");
    ASSERT_EQ(first.status, StoreStatus::OK);
    PutCourseResult retry = Upload(owner, "stream-0");
    EXPECT_EQ(retry.id, first.id);
    EXPECT_FALSE(retry.changed);
    for (int i = 1; i < Store::MAX_COURSES_PER_PLAYER; ++i)
        ASSERT_EQ(Upload(owner, "stream-" + std::to_string(i)).status, StoreStatus::OK);
    // The stream is new to this owner, so no earlier course can answer for it and the quota alone
    // decides.
    EXPECT_EQ(Upload(owner, "stream-extra").status, StoreStatus::COURSE_LIMIT);
    // Another player has a quota of their own; a delete frees a place.
    EXPECT_EQ(Upload(Player(2), "stream-extra").status, StoreStatus::OK);
    ASSERT_EQ(store->deleteCourse(first.id, owner, ""), StoreStatus::OK);
    EXPECT_EQ(Upload(owner, "stream-extra").status, StoreStatus::OK);
    EXPECT_EQ(store->orphans(), 0);
}

TEST_P(StoreConformance, StreamsReadBackByteIdentical) {
    // The length must be given: the data starts with a zero byte, and a string built from the bare
    // literal would end there. The 0xff byte is never valid UTF-8, so handling the stream as text
    // would show as well.
    std::string bytes("\0\x01\xff\x80zz\0", 7);
    PutCourseResult put = Upload(Player(1), bytes);
    std::optional<StoredCourse> got = store->course(put.id, 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->stream, bytes);
    EXPECT_EQ(got->summary.name, Name(bytes));
    EXPECT_FALSE(store->course(put.id + 100, 0));
}

// Each right is tried from both sides: the other player is refused when acting alone, then
// succeeds with the same kind of call once a moderator is named.
TEST_P(StoreConformance, OnlyTheOwnerOrAModeratorReplacesOrDeletes) {
    int32_t owner = Player(1), other = Player(2);
    int32_t id = Upload(owner, "original").id;

    EXPECT_EQ(Upload(other, "forged", id).status, StoreStatus::FORBIDDEN);
    // A refusal must also leave the stored stream alone; the status by itself would not prove
    // that.
    EXPECT_EQ(store->course(id, 0)->stream, "original");
    EXPECT_EQ(store->deleteCourse(id, other, ""), StoreStatus::FORBIDDEN);
    EXPECT_TRUE(store->course(id, 0));

    PutCourseResult replaced = Upload(owner, "second", id);
    EXPECT_EQ(replaced.status, StoreStatus::OK);
    EXPECT_EQ(replaced.id, id);
    EXPECT_EQ(store->course(id, 0)->stream, "second");

    EXPECT_EQ(Upload(other, "moderated", id, "mod-a").status, StoreStatus::OK);
    // A moderator's replace changes the stream but not the ownership, although another player's id
    // came with the upload.
    EXPECT_EQ(store->course(id, 0)->summary.ownerId, owner);

    EXPECT_EQ(store->deleteCourse(id, other, "mod-a"), StoreStatus::OK);
    EXPECT_FALSE(store->course(id, 0));
    EXPECT_EQ(store->deleteCourse(id, owner, ""), StoreStatus::OK);  // a repeat is a no-op
    // The store tells a deleted id from one it never gave out: the first answers OK again, the
    // second NOT_FOUND.
    EXPECT_EQ(store->deleteCourse(id + 100, owner, ""), StoreStatus::NOT_FOUND);

    // Replacing a deleted or unknown id makes a new course.
    PutCourseResult fresh = Upload(owner, "third", id);
    EXPECT_EQ(fresh.status, StoreStatus::OK);
    EXPECT_NE(fresh.id, id);

    std::vector<std::string> log = store->moderationLog();
    // Only the two moderator actions are logged, not the refused attempts or what the owner did.
    // The size is asserted because both entries are indexed below. Each entry names the course's
    // owner, not the player who sent the request.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0],
              "course/replace " + std::to_string(id) + " " + std::to_string(owner) + " mod-a");
    EXPECT_EQ(log[1],
              "course/delete " + std::to_string(id) + " " + std::to_string(owner) + " mod-a");
}

// Runs in order by player (index into players), then the counts they leave.
struct RunCase {
    // Also serves as the uploaded stream, so it must differ between cases: the same three players
    // are used each time, and an equal stream would bring back the earlier course with its runs.
    const char* name;
    // Index 0 is the uploader. The list must not be empty, since the test reads its last element.
    std::vector<std::pair<int, RunFlags>> runs;
    // In order: runs, likes, dislikes, reports, clears.
    CourseCounts expected;
    // The flags stored for the player of the last run. They can differ from the flags sent,
    // because a clear is kept.
    RunFlags lastPlayerSees;
};

// A player's new run replaces their earlier one, and the counts move by the difference. In "a
// player counts once" the likes go 1, 1, 0 while the runs stay at 1.
TEST_P(StoreConformance, RunsChangeCountsByDeltas) {
    // The flags are like, dislike, report and cleared, in that order.
    const RunFlags none{}, like{true, false, false, false}, cleared{false, false, false, true},
        likeCleared{true, false, false, true}, dislike{false, true, false, false},
        report{false, false, true, false};
    const std::vector<RunCase> cases = {
        {"one run", {{1, likeCleared}}, {1, 1, 0, 0, 1}, likeCleared},
        {"a player counts once", {{1, like}, {1, like}, {1, none}}, {1, 0, 0, 0, 0}, none},
        {"a clear stays",
         {{1, cleared}, {1, dislike}},
         {1, 0, 1, 0, 1},
         {false, true, false, true}},
        {"the owner is not counted", {{0, like}, {1, dislike}}, {1, 0, 1, 0, 0}, dislike},
        {"reports toggle", {{1, report}, {2, report}, {1, none}}, {2, 0, 0, 1, 0}, none},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> players;
        for (int i = 0; i < 3; ++i) players.push_back(Player(100 + i));
        int32_t id = Upload(players[0], c.name).id;
        for (const auto& [who, flags] : c.runs)
            ASSERT_EQ(store->putRun(id, players[who], flags), StoreStatus::OK);
        EXPECT_EQ(Counts(id), c.expected);
        EXPECT_EQ(store->course(id, players[c.runs.back().first])->summary.run, c.lastPlayerSees);
        // Counting again from the runs must find nothing to correct, so the step-by-step changes
        // and a full count agree.
        EXPECT_EQ(store->recount(), 0);
    }
    EXPECT_EQ(store->putRun(99999, Player(1), like), StoreStatus::NOT_FOUND);
}

}  // namespace
}  // namespace dg::testing

namespace dg::testing {
namespace {

TEST_P(StoreConformance, ReportsHoldACourseUntilAModeratorClearsThem) {
    int32_t owner = Player(0);
    int32_t id = Upload(owner, "reported").id;
    // After the list's name and two player ids come the rows to skip, the rows to return, whether
    // a moderator asks, and whether to list verified courses only.
    ListQuery newest{"Newest", owner, owner, 0, 15, false, false};
    ListQuery reported{"Reported", 0, 0, 0, 15, true, false};
    // Stops one report short of the limit, each from a different player, so the course must still
    // be public. The next report is the one that holds it.
    for (int i = 1; i < Store::HOLD_REPORTS; ++i)
        store->putRun(id, Player(i), {false, false, true, false});
    EXPECT_EQ(Ids(newest), std::vector<int32_t>{id});
    store->putRun(id, Player(Store::HOLD_REPORTS), {false, false, true, false});
    EXPECT_TRUE(Ids(newest).empty());  // held: out of the public lists
    EXPECT_EQ(Ids(reported), std::vector<int32_t>{id});
    EXPECT_EQ(Ids({"Yours", owner, owner, 0, 15, false, false}), std::vector<int32_t>{id});
    ListQuery notModerator = reported;
    notModerator.moderator = false;
    EXPECT_TRUE(Ids(notModerator).empty());

    EXPECT_EQ(store->clearReports(id, "mod-b"), StoreStatus::OK);
    EXPECT_EQ(Ids(newest), std::vector<int32_t>{id});
    EXPECT_TRUE(Ids(reported).empty());
    EXPECT_EQ(Counts(id).reports, 0);
    // Unreportable now: further reports are ignored.
    store->putRun(id, Player(50), {false, false, true, false});
    EXPECT_EQ(Counts(id).reports, 0);
    // All HOLD_REPORTS reporters still count as runs, plus Player(50), whose report was ignored
    // but whose run was not. The sum needs HOLD_REPORTS below 50, or that player would be a
    // repeat.
    EXPECT_EQ(Counts(id).runs, Store::HOLD_REPORTS + 1);
    // A recount must not bring the cleared or ignored reports back.
    EXPECT_EQ(store->recount(), 0);
    // A replace makes it reportable again.
    Upload(owner, "reported again", id);
    store->putRun(id, Player(51), {false, false, true, false});
    // Just the new report counts; those cleared before the replace do not return.
    EXPECT_EQ(Counts(id).reports, 1);
    EXPECT_EQ(store->clearReports(id + 100, "mod-b"), StoreStatus::NOT_FOUND);
}

TEST_P(StoreConformance, ListsPageInTheirOrder) {
    int32_t a = Player(1), b = Player(2);
    std::vector<int32_t> ids;
    // Odd positions belong to a and even ones to b, six courses each.
    for (int i = 0; i < 12; ++i) ids.push_back(Upload(i % 2 ? a : b, "c" + std::to_string(i)).id);
    // Course ids[k] gets k runs, of which the first k/2 clear and like it.
    for (int k = 0; k < 12; ++k)
        for (int r = 0; r < k; ++r)
            store->putRun(ids[k], Player(10 + r), {r < k / 2, false, false, r < k / 2});

    std::vector<int32_t> newest(ids.rbegin(), ids.rend());
    EXPECT_EQ(Ids({"Newest", a, a, 0, 12, false, false}), newest);
    // Skipping 5 of the 12 and taking 3 gives ids[6], ids[5] and ids[4].
    EXPECT_EQ(Ids({"Newest", a, a, 5, 3, false, false}),
              std::vector<int32_t>(newest.begin() + 5, newest.begin() + 8));
    EXPECT_TRUE(Ids({"Newest", a, a, 12, 3, false, false}).empty());
    EXPECT_EQ(Ids({"Popular", a, a, 0, 12, false, false}), newest);  // more runs, later ids
    // Hardest and Easiest list only courses with 10 runs or more: ids[10], ids[11].
    EXPECT_EQ(Ids({"Hardest", a, a, 0, 12, false, false}),
              (std::vector<int32_t>{ids[11], ids[10]}));  // 45.4% clears, then 50%
    EXPECT_EQ(Ids({"Easiest", a, a, 0, 12, false, false}),
              (std::vector<int32_t>{ids[10], ids[11]}));
    std::vector<int32_t> best = Ids({"Best", a, a, 0, 3, false, false});
    // ids[11] and ids[10] have five likes each and ids[9] and ids[8] four, with no dislikes. On
    // equal votes the later course must therefore come first.
    EXPECT_EQ(best, (std::vector<int32_t>{ids[11], ids[10], ids[9]}));
    std::vector<int32_t> yours = Ids({"Yours", a, a, 0, 15, false, false});
    EXPECT_EQ(yours.size(), 6u);
    for (int32_t id : yours) EXPECT_EQ(store->course(id, 0)->summary.ownerId, a);
    // An unknown list name gives no rows. Pasted into the SQL, this one could match every course.
    EXPECT_TRUE(Ids({"Nonsense' OR 1=1 --", a, a, 0, 15, false, false}).empty());

    // The viewer's own runs come with the rows.
    int32_t viewer = Player(10);
    for (const CourseSummary& row : store->list({"Newest", viewer, viewer, 0, 12, false, false})) {
        // A course's position in `ids` is also its number of runs, so k gives the expected values
        // for the row.
        int k = static_cast<int>(std::find(ids.begin(), ids.end(), row.id) - ids.begin());
        // Player 10 is r = 0 and clears when 0 < k / 2. Integer division makes that 0 for k = 1
        // and 1 for k = 2; ids[0] has no run at all.
        EXPECT_EQ(row.run.cleared, k >= 2) << k;  // player 10 is each course's first runner
        EXPECT_EQ(row.counts.runs, k);
        EXPECT_EQ(row.ownerName, "");
    }
}

TEST_P(StoreConformance, UnverifiedCoursesShowOnlyToTheirOwner) {
    int32_t owner = Player(1);
    int32_t verified = Upload(owner, "verified").id;
    int32_t unverified = Upload(owner, "unverified", -1, "", false).id;
    EXPECT_EQ(Ids({"Newest", 0, 0, 0, 15, false, true}), std::vector<int32_t>{verified});
    EXPECT_EQ(Ids({"Newest", 0, 0, 0, 15, false, false}),
              (std::vector<int32_t>{unverified, verified}));
    // The owner's own list shows the unverified course even when only verified ones are asked for.
    EXPECT_EQ(Ids({"Yours", owner, owner, 0, 15, false, true}),
              (std::vector<int32_t>{unverified, verified}));
}

TEST_P(StoreConformance, ABanRemovesThePlayersCoursesAndRuns) {
    int32_t owner = Player(1), banned = Player(2), other = Player(3);
    int32_t kept = Upload(owner, "kept").id;
    int32_t gone = Upload(banned, "gone").id;
    store->putRun(kept, banned, {true, false, true, true});
    store->putRun(kept, other, {false, true, false, false});
    store->putRun(gone, other, {true, false, false, false});
    EXPECT_EQ(store->banPlayer(banned, "mod-c"), StoreStatus::OK);
    // Before the ban the counts were {2, 1, 1, 1, 1}. Taking out the banned player's like, report
    // and clear leaves the other player's single dislike.
    EXPECT_EQ(Counts(kept), (CourseCounts{1, 0, 1, 0, 0}));
    EXPECT_FALSE(store->course(gone, 0));
    // The player's row outlives the ban and carries the mark; without it the same device could
    // come back as a new player.
    EXPECT_TRUE(store->findPlayer(Hash(2))->banned);
    EXPECT_FALSE(store->findPlayer(Hash(3))->banned);
    EXPECT_EQ(store->recount(), 0);
    EXPECT_EQ(store->banPlayer(9999, "mod-c"), StoreStatus::NOT_FOUND);
    // One ban makes one entry, with 0 in the place of a course id. Neither the removed course nor
    // the ban that found nobody adds another.
    EXPECT_EQ(store->moderationLog(),
              std::vector<std::string>{"player/delete 0 " + std::to_string(banned) + " mod-c"});
}

// What another instance sends for a player it still takes for one in good
// standing (its cache is a minute old): the write itself refuses it.
TEST_P(StoreConformance, ABannedPlayerWritesNothing) {
    int32_t owner = Player(1), banned = Player(2), other = Player(3);
    int32_t theirs = Upload(owner, "theirs").id;
    // Uploaded before the ban, so that replacing an existing course can be tried as well as making
    // a new one.
    int32_t own = Upload(banned, "own").id;
    ASSERT_EQ(store->banPlayer(banned, "mod-d"), StoreStatus::OK);
    EXPECT_EQ(Upload(banned, "after the ban").status, StoreStatus::BANNED);
    EXPECT_EQ(Upload(banned, "own again", own).status, StoreStatus::BANNED);
    EXPECT_EQ(store->putRun(theirs, banned, {true, false, true, true}), StoreStatus::BANNED);
    // The refused run must leave no trace in the counts.
    EXPECT_EQ(Counts(theirs), CourseCounts{});
    EXPECT_EQ(Ids({"Newest", 0, 0, 0, 15, false, false}), std::vector<int32_t>{theirs});
    EXPECT_EQ(Ids({"Yours", banned, banned, 0, 15, false, false}), std::vector<int32_t>{});
    EXPECT_EQ(store->orphans(), 0);
    EXPECT_EQ(store->recount(), 0);
    // Everyone else still writes.
    EXPECT_EQ(store->putRun(theirs, other, {true, false, false, true}), StoreStatus::OK);
    EXPECT_EQ(Counts(theirs), (CourseCounts{1, 1, 0, 0, 1}));
    EXPECT_EQ(Upload(other, "still welcome").status, StoreStatus::OK);
}

TEST_P(StoreConformance, RecountRepairsCountsAndKeepsTheRest) {
    int32_t id = Upload(Player(1), "counted").id;
    store->putRun(id, Player(2), {true, false, false, true});
    store->putRun(id, Player(3), {false, true, false, false});
    CourseCounts right = Counts(id);
    {
        // Goes around the store to spoil its counts. The block drops this connection before
        // recount() runs.
        auto c = connect();
        c->Exec("UPDATE courses SET like_count = 40, run_count = 0");
    }
    // Two columns are wrong but the result is 1: it counts repaired courses, not fields.
    EXPECT_EQ(store->recount(), 1);
    EXPECT_EQ(Counts(id), right);
    EXPECT_EQ(store->recount(), 0);
}

TEST_P(StoreConformance, ADatabaseReopensWithItsData) {
    int32_t owner = Player(1);
    int32_t id = Upload(owner, "kept across restarts").id;
    // The old store must go first. The assignment below builds the new one before releasing the
    // old, so without this both would have the database open together.
    store.reset();
    store = std::make_unique<Store>(StoreOptions{connect, 1, 2});
    EXPECT_EQ(store->course(id, 0)->stream, "kept across restarts");
    EXPECT_EQ(Player(1), owner);
    EXPECT_TRUE(store->ping());
}

TEST(WilsonScore, RanksByConfidenceNotShare) {
    // No votes is a case of its own, since a share of zero votes would divide by zero.
    EXPECT_EQ(WilsonScore(0, 0), 0);
    // With the usual 95% interval, the lower bound for 90 of 100 is about 0.83, but for 1 of 1
    // only about 0.21.
    EXPECT_GT(WilsonScore(90, 10), WilsonScore(1, 0));  // many votes beat one lucky vote
    EXPECT_GT(WilsonScore(10, 0), WilsonScore(5, 5));
    // The first million is a number of votes, the second the top of the score's scale.
    EXPECT_LE(WilsonScore(1000000, 0), 1000000);
}

}  // namespace
}  // namespace dg::testing

namespace dg::testing {
namespace {

TEST_P(StoreConformance, ARepeatedUploadMayBringItsProof) {
    int32_t owner = Player(1);
    PutCourseResult first = Upload(owner, "proved later", -1, "", false);
    ListQuery verifiedNewest{"Newest", owner, owner, 0, 15, false, true};
    EXPECT_TRUE(Ids(verifiedNewest).empty());
    // The same course again, now with a winning run, as a create and as a replace.
    PutCourseResult again = Upload(owner, "proved later", -1, "", true);
    EXPECT_EQ(again.id, first.id);
    // The stream is the same and no second course is made, yet `changed` is true because the
    // course has become verified. A plain retry reports false.
    EXPECT_TRUE(again.changed);
    EXPECT_EQ(Ids(verifiedNewest), std::vector<int32_t>{first.id});
    // A later retry without the run keeps the proof.
    EXPECT_FALSE(Upload(owner, "proved later", first.id, "", false).changed);
    EXPECT_EQ(Ids(verifiedNewest), std::vector<int32_t>{first.id});
}

}  // namespace
}  // namespace dg::testing
