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
        for (GhostStepping stepping : {GhostStepping::Worker, GhostStepping::Inline}) {
            std::string error;
            std::unique_ptr<Ghost> ghost = Ghost::Race(s.course, s.run, error, stepping);
            ASSERT_TRUE(ghost) << error;
            ExpectSameEnd(Play(s.course, s.run, ghost.get()), alone,
                          std::string(c.id) +
                              (stepping == GhostStepping::Worker ? " on its worker" : " inline"));
        }
    }
}

// What the player sees of a ghost, frame by frame: the same whether its
// world plays ahead on a worker or in the player's frame, however long the
// player waits before the tap (the worker plays its wait ahead meanwhile).
// 102's run drifts, and so leaves skid marks.
TEST(Ghost, OnItsWorkerItShowsEveryFrameAsInline) {
    size_t marks = 0;
    for (const Case& c : {kCases[0], kCases[1], Case{"102", "102.run"}}) {
        Stored s = Load(c.id, c.runFile);
        for (int playerWait : {0, 45}) {
            const std::string what = std::string(c.id) + ", the player waits " +
                                     std::to_string(playerWait) + " frames more";
            std::string error;
            std::unique_ptr<Ghost> worker = Ghost::Race(s.course, s.run, error);
            std::unique_ptr<Ghost> inline_ =
                Ghost::Race(s.course, s.run, error, GhostStepping::Inline);
            ASSERT_TRUE(worker && inline_) << error;
            const auto frames = static_cast<int>(s.run.frames()) + playerWait;
            for (int i = 1; i < frames + 60; ++i) {
                const bool tapped = i > static_cast<int>(s.run.tapFrame) + playerWait;
                for (Ghost* g : {worker.get(), inline_.get()}) {
                    if (!tapped)
                        g->Wait();
                    else
                        g->started() ? g->Frame() : g->Go();
                }
                ASSERT_TRUE(SameBits(worker->position().x, inline_->position().x)) << what << i;
                ASSERT_TRUE(SameBits(worker->position().y, inline_->position().y)) << what << i;
                ASSERT_TRUE(SameBits(worker->heading(), inline_->heading())) << what << i;
                ASSERT_EQ(worker->bossHP(), inline_->bossHP()) << what << i;
                ASSERT_EQ(worker->ended(), inline_->ended()) << what << i;
                ASSERT_EQ(worker->won(), inline_->won()) << what << i;
                const std::vector<Vec2> a = worker->TakeSkidMarks(), b = inline_->TakeSkidMarks();
                ASSERT_EQ(a.size(), b.size()) << what << i;
                for (size_t m = 0; m < a.size(); ++m)
                    ASSERT_TRUE(SameBits(a[m].x, b[m].x) && SameBits(a[m].y, b[m].y)) << what << i;
                marks += a.size();
            }
            EXPECT_TRUE(worker->ended() && worker->won()) << what;
            EXPECT_EQ(worker->session().Outcome(), inline_->session().Outcome()) << what;
        }
    }
    EXPECT_GT(marks, 0u) << "no run left a skid mark to compare";
}

// A ghost dropped at any point (before its tap, mid-run, with its worker
// far ahead) stops its worker: no hang, and nothing touched after it is gone.
TEST(Ghost, DroppedAtAnyPointStopsItsWorker) {
    Stored s = Load("065", "065.3.run");
    for (int shown : {0, 1, 200}) {
        std::string error;
        std::unique_ptr<Ghost> ghost = Ghost::Race(s.course, s.run, error);
        ASSERT_TRUE(ghost) << error;
        ghost->Go();
        for (int i = 0; i < shown; ++i) ghost->Frame();
        EXPECT_FALSE(ghost->ended()) << shown;
        ghost.reset();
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
