// A ghost replays a stored run in a world of its own beside the player's:
// the player's run must end bit for bit as it does alone, and the ghost as
// its run ended when it was recorded, whatever the player does.
#include <gtest/gtest.h>

#include <cstring>

#include "content/campaign.h"
#include "course/entities.h"
#include "play/ghost.h"
#include "play/run_player.h"
#include "play/run_time.h"

namespace dg::testing {
namespace {

const std::string kFolder = std::string(DRIFTGRID_SOURCE_DIR) + "/content/story";

struct Stored {
    CourseModel course;
    dg::Run run;
};

Stored Load(const std::string& id, const std::string& runFile) {
    static const LoadedCampaign campaign = LoadCampaign(kFolder);
    Stored s;
    for (const CourseAsset& a : campaign.courses)
        if (a.id == id) s.course = const_cast<CourseAsset&>(a).Load();
    std::string error;
    std::optional<dg::Run> run = ReadRunFile(kFolder + "/runs/" + runFile, error);
    EXPECT_TRUE(run) << error;
    if (run) s.run = *run;
    return s;
}

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Plays `player` on `course` to its end; with a ghost, that ghost is stepped
// between the player's frames as the game steps it. `playerWait` moves the
// player's tap away from the recorded one (frames more, or fewer).
RunOutcome Play(const CourseModel& course, const dg::Run& player, Ghost* ghost,
                int playerWait = 0) {
    PlaySession session(course, SessionStart::Of(player));
    EXPECT_TRUE(session.ready()) << session.error();
    const PointerSample idle{PointerSample::PRESENT, 360, 100};
    const size_t tap = player.tapFrame;
    auto step = [&](const PointerSample& p, float dt) {
        session.Frame(p, dt);
        if (!ghost) return;
        if (!session.tapped())
            ghost->Wait();
        else
            ghost->started() ? ghost->Frame() : ghost->Go();
    };
    if (tap == 0 && playerWait == 0) {
        session.TapNow();
        if (ghost) ghost->Go();
    }
    for (int i = 0; i < playerWait; ++i) step(idle, 1.0f / 60);
    for (size_t i = 1; i < player.frames() && !session.ended(); ++i)
        step(player.pointer[i], player.frameDeltas[i]);
    return session.Outcome();
}

void ExpectSameEnd(const RunOutcome& a, const RunOutcome& b, const std::string& what) {
    EXPECT_EQ(a, b) << what << "\n" << a.ToJson() << "\n" << b.ToJson();
    EXPECT_TRUE(SameBits(a.carPosition.x, b.carPosition.x)) << what;
    EXPECT_TRUE(SameBits(a.carPosition.y, b.carPosition.y)) << what;
    EXPECT_TRUE(SameBits(a.carHeading, b.carHeading)) << what;
    EXPECT_TRUE(SameBits(a.timeLeft, b.timeLeft)) << what;
}

struct Case {
    const char* id;
    const char* runFile;
};
// A dense course and a fight (its ghost of the same band order).
const Case kCases[] = {{"132", "132.run"}, {"065", "065.3.run"}};

TEST(Ghost, APlayerRunEndsBitForBitAsItDoesWithoutOne) {
    for (const Case& c : kCases) {
        Stored s = Load(c.id, c.runFile);
        const RunOutcome alone = Play(s.course, s.run, nullptr);
        EXPECT_TRUE(alone.won) << c.id << " " << alone.ToJson();
        std::string error;
        std::unique_ptr<Ghost> ghost = Ghost::Race(s.course, s.run, error);
        ASSERT_TRUE(ghost) << error;
        ExpectSameEnd(Play(s.course, s.run, ghost.get()), alone, c.id);
    }
}

TEST(Ghost, FollowsItsOwnRunWhateverThePlayerDoes) {
    for (const Case& c : kCases) {
        Stored s = Load(c.id, c.runFile);
        const RunOutcome recorded = PlayRun(s.course, s.run);
        ASSERT_TRUE(recorded.won) << c.id;
        // A player who steers off at once, and players who tap later or at once.
        dg::Run crash = s.run;
        for (size_t i = crash.tapFrame + 20; i < crash.frames(); ++i)
            crash.pointer[i] = SteeringPointer(1, true, crash.screenWidth);
        struct Player {
            const char* name;
            const dg::Run* run;
            int wait;
        };
        const Player players[] = {{"crashes", &crash, 0}, {"waits longer", &s.run, 45}};
        for (const Player& p : players) {
            std::string error;
            std::unique_ptr<Ghost> ghost = Ghost::Race(s.course, s.run, error);
            ASSERT_TRUE(ghost) << error;
            Play(s.course, *p.run, ghost.get(), p.wait);
            // The ghost plays on to its own end after the player's.
            while (!ghost->ended()) ghost->Frame();
            ExpectSameEnd(ghost->session().Outcome(), recorded,
                          std::string(c.id) + ", the player " + p.name);
            EXPECT_TRUE(ghost->won()) << c.id << " " << p.name;
        }
    }
}

TEST(Ghost, ARunOfAnotherCourseOrWithoutFramesIsRefused) {
    Stored s = Load("132", "132.run");
    Stored other = Load("065", "065.1.run");
    std::string error;
    EXPECT_FALSE(Ghost::Race(s.course, other.run, error));
    EXPECT_NE(error.find("another course"), std::string::npos) << error;
    dg::Run empty = s.run;
    empty.frameDeltas.clear();
    empty.pointer.clear();
    error.clear();
    EXPECT_FALSE(Ghost::Race(s.course, empty, error));
    EXPECT_FALSE(error.empty());
}

TEST(Ghost, ElapsedTimeCountsFromTheTapToTheEnd) {
    dg::Run run;
    run.tapFrame = 2;
    run.frameDeltas = {0.5f, 0.5f, 0.5f, 0.25f, 5.0f};  // the last is capped as the clock caps it
    run.pointer.resize(run.frameDeltas.size());
    EXPECT_NEAR(RunElapsed(run), 0.25 + 1.0 / 3.0, 1e-6);
}

}  // namespace
}  // namespace dg::testing
