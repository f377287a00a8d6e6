#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "autopilot/proving_ground.h"
#include "course/clone_utility.h"
#include "course/course.h"
#include "course/course_file.h"
#include "course/entities.h"
#include "driving/car.h"
#include "editor/course_editor.h"
#include "editor/editor_fixture.h"
#include "platform/checked_file.h"
#include "platform/node.h"
#include "play/run_player.h"
#include "play/tick_trace.h"
#include "runs/run_courses.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

// Steering as a function of the frame since the build.
using Steer = std::function<float(int frame)>;

// Drives a fresh session: taps in frame 1 and steers until the run ends.
RunOutcome Drive(const CourseModel& course, const Steer& steer, dg::Run* recorded = nullptr,
                 uint32_t seed = 5) {
    // The pointer is down from the first frame, so steer is first asked for frame 1 and that frame
    // is also the tap. The loop gives up after 3999 frames, about 66 seconds at this frame length,
    // so a session that never ends fails the caller's checks and does not hang the test.
    SessionStart start;
    start.seed = seed;
    PlaySession session(course, start);
    EXPECT_TRUE(session.ready()) << session.error();
    for (int f = 1; f < 4000 && !session.ended(); ++f)
        session.Frame(SteeringPointer(steer(f), true, start.screenWidth), 1.0f / 60);
    // The session dies with this function, so the caller gets a copy of the run.
    if (recorded && session.run()) *recorded = *session.run();
    return session.Outcome();
}

TEST(PlaySession, ARunPlayedAgainGivesTheSameOutcome) {
    struct Case {
        const char* name;
        Steer steer;
        bool won;
        const char* reason;
    };
    // The weave holds 0.3 for frames 1 to 44, -0.3 for 45 to 89 and starts over at 90, so the two
    // sides nearly cancel and the car keeps to the road.
    const Case cases[] = {
        {"straight to the finish", [](int) { return 0.0f; }, true, "finish"},
        {"a weave that stays on the road", [](int f) { return f % 90 < 45 ? 0.3f : -0.3f; }, true,
         "finish"},
        {"off the side of the road", [](int f) { return f > 30 ? 1.0f : 0.0f; }, false, "crash"},
    };
    const CourseModel course = StraightRoad();
    for (const Case& c : cases) {
        dg::Run run;
        RunOutcome live = Drive(course, c.steer, &run);
        // The live outcome is checked on its own first. Otherwise a replay that repeats a wrong
        // outcome would still pass the comparison below.
        EXPECT_EQ(live.won, c.won) << c.name;
        EXPECT_EQ(live.reason, c.reason) << c.name;
        EXPECT_EQ(live.waitFrames, 1) << c.name;
        // PlayRun gets only the course and the run, not the steering function, so whatever the run
        // fails to record shows up here as a difference.
        RunOutcome again = PlayRun(course, run);
        EXPECT_EQ(again, live) << c.name << "\n" << again.ToJson() << "\n" << live.ToJson();
        // And through the file.
        std::string error;
        auto decoded = DecodeRun(EncodeRun(run), error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(PlayRun(course, *decoded), live) << c.name;
    }
}

TEST(PlaySession, RefusesARunOfAnotherCourse) {
    dg::Run run;
    Drive(
        StraightRoad(), [](int) { return 0.0f; }, &run);
    // This road has its finish at row 110, while the run was recorded with the default of 100.
    // Nothing else differs, and that must be enough to refuse.
    RunOutcome o = PlayRun(StraightRoad(110), run);
    EXPECT_FALSE(o.played);
    EXPECT_NE(o.error.find("another course"), std::string::npos) << o.error;
}

TEST(PlaySession, ACourseWithoutStartIsRefused) {
    // StraightRoad puts its start at (36, 5). Writing plain ground over that cell leaves the
    // course with none.
    CourseModel course = StraightRoad();
    (*course.groundLayer->ids)(36, 5) = Entities::NORMAL_GROUND;
    PlaySession session(course, SessionStart{});
    EXPECT_FALSE(session.ready());
    EXPECT_NE(session.error().find("no start"), std::string::npos) << session.error();
}

TEST(PlaySession, LeavesTheClockAndScreenAsItFoundThem) {
    GameClock::Reset();
    GameClock::BeginFrame(0.25f);
    GameClock::BeginFrame(0.25f);
    GameClock::Restore(3.5, 3.48);
    Screen::Set(1000, 500);
    Drive(StraightRoad(), [](int) { return 0.0f; });
    EXPECT_EQ(GameClock::FrameTime(), 3.5);
    EXPECT_EQ(GameClock::PhysicsTime(), 3.48);
    EXPECT_EQ(GameClock::FrameCount(), 2);
    EXPECT_EQ(GameClock::FrameDeltaTime(), 0.25f);
    EXPECT_EQ(Screen::width(), 1000);
    EXPECT_EQ(Screen::height(), 500);
    GameClock::Reset();
}

// A fight whose second middle band has a wall where a car that drives
// straight on meets it: where the run ends follows the bands' order.
CourseModel SecondBandBlocked() {
    CourseModel c = proving::FightCourse();
    c.aboveLayer->ids->Fill(37, 150, 43, 151, Entities::WALL);
    return c;
}

// A run the player makes in the editor, with the panel, the camera and the
// event system, replays headless to the same end.
class RecordedRunTest : public EditorFixture {
  protected:
    // The editor's last run, replayed headless, ends where the live one did,
    // bit for bit.
    void ExpectReplayEndsAsLive(const char* name) {
        const dg::Run* run = editor->LastRun();
        ASSERT_NE(run, nullptr) << name;
        const Vec2 at = editor->car()->node().WorldPosition().xy();
        const float heading = editor->car()->node().localRotation;
        const CourseModel played = CloneUtility::DeepClone(editor->save());
        RunOutcome replay = PlayRun(played, *run);
        ASSERT_TRUE(replay.played) << replay.error;
        EXPECT_EQ(replay.won, editor->LastRunIsSuccess()) << name;
        EXPECT_EQ(replay.timeLeft, editor->runTimeLeft()) << name;
        EXPECT_EQ(replay.carPosition.x, at.x) << name;
        EXPECT_EQ(replay.carPosition.y, at.y) << name;
        EXPECT_EQ(replay.carHeading, heading) << name;
    }
};

TEST_F(RecordedRunTest, ARunRecordedInPlayReplaysToTheSameEnd) {
    struct Case {
        const char* name;
        int wait;         // frames between the build and the press's frame
        float frameTime;  // the frames' length
        float steer;      // held from the press on
        bool won;
        CourseModel course;
    };
    const Case cases[] = {
        {"pressed at once", 1, 1.0f / 60, 0, true, StraightRoad()},
        {"after a wait, at 45 frames a second", 37, 1.0f / 45, 0, true, StraightRoad()},
        {"steered off the road", 5, 1.0f / 60, -1, false, StraightRoad()},
        // The bands come in the order of the seed the editor drew and recorded.
        {"a fight whose second band stops a car that drives straight", 3, 1.0f / 60, 0, false,
         SecondBandBlocked()},
    };
    for (const Case& c : cases) {
        const CourseModel& course = c.course;
        Open(course);
        Run(0.5);  // the editor has been open a while: the clock is not at zero
        editor->ToPrePlay();
        for (int i = 0; i < c.wait; ++i) Frame(c.frameTime);
        const PointerSample p = SteeringPointer(c.steer, true, Screen::width());
        Input::SetMousePosition({p.x, p.y});
        Input::SetMouseButton(kMouseLeft, true);
        for (int i = 0; i < 8000 && (editor->state() == CourseEditor::PRE_PLAY ||
                                     editor->state() == CourseEditor::PLAY_MODE);
             ++i)
            Frame(c.frameTime);
        Input::SetMouseButton(kMouseLeft, false);
        ASSERT_EQ(editor->LastRunIsSuccess(), c.won) << c.name;
        const dg::Run* run = editor->LastRun();
        ASSERT_NE(run, nullptr) << c.name;
        EXPECT_EQ(run->tapFrame, static_cast<uint32_t>(c.wait + 1)) << c.name;
        EXPECT_EQ(editor->LastWinningRun() != nullptr, c.won) << c.name;
        const Vec2 at = editor->car()->node().WorldPosition().xy();
        const float timeLeft = editor->runTimeLeft();
        const dg::Run copy = *run;
        // The course as the editor committed it for the run: what a host
        // saves into the course file, and what the run names.
        const CourseModel played = CloneUtility::DeepClone(editor->save());

        RunOutcome replay = PlayRun(played, copy);
        ASSERT_TRUE(replay.played) << replay.error;
        EXPECT_EQ(replay.won, c.won) << c.name;
        EXPECT_EQ(replay.timeLeft, timeLeft) << c.name;
        EXPECT_EQ(replay.carPosition.x, at.x) << c.name;
        EXPECT_EQ(replay.carPosition.y, at.y) << c.name;
        EXPECT_EQ(replay.waitFrames, c.wait + 1) << c.name;
        EXPECT_EQ(replay.bossHP, editor->world().bossHP()) << c.name;
        editor->Dispose();
        editor.reset();
    }
}

// Escape pauses a run in the editor and again resumes it; the paused frames
// are no part of the run, so it replays to the same end, bit for bit.
TEST_F(RecordedRunTest, APausedRunReplaysToTheSameEnd) {
    struct Case {
        const char* name;
        int pauseAt;      // frames after the press
        int pausedFor;    // frames under the card
        float frameTime;  // the frames' length
        int duration;     // the course's time limit (MAX_DURATION: none)
    };
    const Case cases[] = {
        {"a short pause", 40, 10, 1.0f / 60, CourseModel::MAX_DURATION},
        {"a pause longer than the time limit", 30, 900, 1.0f / 60, 20},
        {"two frame times", 25, 61, 1.0f / 45, CourseModel::MAX_DURATION},
    };
    auto key = [this](Key k) {
        Input::SetKey(k, true);
        Frame();
        Input::SetKey(k, false);
    };
    for (const Case& c : cases) {
        CourseModel course = StraightRoad();
        course.duration = c.duration;
        Open(course);
        Run(0.5);
        editor->ToPrePlay();
        Frames(3, c.frameTime);
        Input::SetMouseButton(kMouseLeft, true);
        int f = 0;
        auto steer = [&] {
            const PointerSample p =
                SteeringPointer(f % 50 < 25 ? 0.2f : -0.2f, true, Screen::width());
            Input::SetMousePosition({p.x, p.y});
        };
        for (; f < c.pauseAt; ++f) {
            steer();
            Frame(c.frameTime);
        }
        // The frame of the press still runs; the run stands from the next.
        key(Key::Escape);
        ASSERT_TRUE(editor->RunPaused()) << c.name;
        const Vec2 before = editor->car()->node().WorldPosition().xy();
        const float leftBefore = editor->TimeLeft();
        for (int i = 0; i < c.pausedFor; ++i) {
            // The pointer still moves; the car must not answer it.
            Input::SetMousePosition({static_cast<float>(i % 700), 600});
            Frame(c.frameTime);
        }
        EXPECT_EQ(editor->state(), CourseEditor::PLAY_MODE) << c.name;
        EXPECT_EQ(editor->TimeLeft(), leftBefore) << c.name;
        const Vec2 still = editor->car()->node().WorldPosition().xy();
        EXPECT_EQ(still.x, before.x) << c.name;
        EXPECT_EQ(still.y, before.y) << c.name;
        steer();
        key(Key::Escape);
        EXPECT_FALSE(editor->RunPaused()) << c.name;
        for (; f < 8000 && editor->state() == CourseEditor::PLAY_MODE; ++f) {
            steer();
            Frame(c.frameTime);
        }
        Input::SetMouseButton(kMouseLeft, false);
        ASSERT_TRUE(editor->LastRunIsSuccess()) << c.name;
        const dg::Run* run = editor->LastRun();
        ASSERT_NE(run, nullptr) << c.name;
        const Vec2 at = editor->car()->node().WorldPosition().xy();
        const float heading = editor->car()->node().localRotation;
        const float timeLeft = editor->runTimeLeft();
        const CourseModel played = CloneUtility::DeepClone(editor->save());

        RunOutcome replay = PlayRun(played, *run);
        ASSERT_TRUE(replay.played) << replay.error;
        EXPECT_TRUE(replay.won) << c.name;
        EXPECT_EQ(replay.timeLeft, timeLeft) << c.name;
        EXPECT_EQ(replay.carPosition.x, at.x) << c.name;
        EXPECT_EQ(replay.carPosition.y, at.y) << c.name;
        EXPECT_EQ(replay.carHeading, heading) << c.name;
        editor->Dispose();
        editor.reset();
    }
}

// The steering keys stand in for the pointer while held, and the run keeps
// them as the pointer x they stand for: it replays without any key.
TEST_F(RecordedRunTest, ARunSteeredByKeysReplaysBitForBit) {
    struct Press {
        int from, to;  // frames after the tap
        Key key;
    };
    struct Case {
        const char* name;
        bool mouse;  // else a finger rests on the screen's middle
        std::vector<Press> presses;
    };
    const Case cases[] = {
        {"arrows over a resting mouse",
         true,
         {{20, 32, Key::Left}, {60, 70, Key::Right}, {90, 100, Key::Left}, {92, 98, Key::Right}}},
        {"letters over a finger", false, {{15, 30, Key::D}, {50, 58, Key::A}}},
    };
    for (const Case& c : cases) {
        Input::SetMousePresent(c.mouse);
        Open(StraightRoad());
        editor->ToPrePlay();
        Frames(2);
        const PointerSample middle = SteeringPointer(0, true, Screen::width());
        if (c.mouse) {
            Input::SetMousePosition({middle.x, middle.y});
            Input::SetMouseButton(kMouseLeft, true);
        } else {
            Input::TouchBegin(3, {middle.x, middle.y});
        }
        bool sawKeySample = false;
        for (int f = 0; f < 4000 && (editor->state() == CourseEditor::PRE_PLAY ||
                                     editor->state() == CourseEditor::PLAY_MODE);
             ++f) {
            for (Key k : {Key::Left, Key::Right, Key::A, Key::D}) Input::SetKey(k, false);
            for (const Press& p : c.presses)
                if (f >= p.from && f < p.to) Input::SetKey(p.key, true);
            if (!c.mouse && f > 0) Input::TouchMove(3, {middle.x, middle.y});
            Frame();
        }
        for (Key k : {Key::Left, Key::Right, Key::A, Key::D}) Input::SetKey(k, false);
        Input::SetMouseButton(kMouseLeft, false);
        const dg::Run* run = editor->LastRun();
        ASSERT_NE(run, nullptr) << c.name;
        for (const PointerSample& p : run->pointer)
            sawKeySample |= p.x == 0 || p.x == static_cast<float>(Screen::width());
        EXPECT_TRUE(sawKeySample) << c.name;
        // The keys turned the car: it left the middle of the road.
        EXPECT_NE(editor->car()->node().WorldPosition().x, 40.0f) << c.name;
        ExpectReplayEndsAsLive(c.name);
        if (!c.mouse) Input::TouchEnd(3);
        Frame();
        editor->Dispose();
        editor.reset();
    }
}

// A controller steers in place of the pointer, its A starts the run, and the
// run keeps it as the pointer x it stands for: it replays without one. The
// mouse rests near the screen's right edge all along, where it alone would
// steer the car off the road.
TEST_F(RecordedRunTest, ARunSteeredByAControllerReplaysBitForBit) {
    struct Case {
        const char* name;
        std::function<void(int frame)> steer;  // frames after the tap
    };
    const Case cases[] = {
        {"the stick, tilted part way and fully, and let go",
         [](int f) {
             Input::SetGamepadAxisX(f < 20   ? 0.0f
                                    : f < 35 ? -0.45f
                                    : f < 45 ? 1.0f
                                    : f < 60 ? 0.05f
                                             : -0.3f);
         }},
        {"the d-pad, the stick at rest",
         [](int f) {
             Input::SetPadButton(PadButton::DpadLeft, f >= 15 && f < 28);
             Input::SetPadButton(PadButton::DpadRight, f >= 40 && f < 46);
         }},
    };
    for (const Case& c : cases) {
        const float mouseX = static_cast<float>(Screen::width() - 3);
        Input::SetMousePosition({mouseX, 300});
        Input::AddGamepad();
        Open(StraightRoad());
        editor->ToPrePlay();
        Frames(2);
        Input::SetPadButton(PadButton::A, true);
        Frame();
        Input::SetPadButton(PadButton::A, false);
        ASSERT_EQ(editor->state(), CourseEditor::PLAY_MODE) << c.name;
        for (int f = 0; f < 4000 && editor->state() == CourseEditor::PLAY_MODE; ++f) {
            c.steer(f);
            Frame();
        }
        const dg::Run* run = editor->LastRun();
        ASSERT_NE(run, nullptr) << c.name;
        // From the tap on; before it the mouse was the pointer.
        ASSERT_LT(run->tapFrame, run->pointer.size()) << c.name;
        const bool mouseSteered =
            std::any_of(run->pointer.begin() + run->tapFrame, run->pointer.end(),
                        [&](const PointerSample& p) { return p.x == mouseX; });
        EXPECT_FALSE(mouseSteered) << c.name;
        EXPECT_NE(editor->car()->node().WorldPosition().x, 40.0f) << c.name;
        ExpectReplayEndsAsLive(c.name);
        editor->Dispose();
        editor.reset();
        Input::Reset();
        Input::SetMousePresent(true);
    }
}

// On a phone: a finger that weaves for a while, then lets go.
TEST_F(RecordedRunTest, ARunPlayedByTouchReplaysTheSame) {
    const CourseModel course = StraightRoad();
    Input::SetMousePresent(false);
    Open(course);
    editor->ToPrePlay();
    Frames(4);
    auto at = [](float steer) {
        const PointerSample p = SteeringPointer(steer, true, Screen::width());
        return Vec2{p.x, p.y};
    };
    for (int f = 0; f < 4000 && (editor->state() == CourseEditor::PRE_PLAY ||
                                 editor->state() == CourseEditor::PLAY_MODE);
         ++f) {
        if (f == 0)
            Input::TouchBegin(7, at(0));
        else if (f < 120)
            Input::TouchMove(7, at(f % 40 < 20 ? 0.15f : -0.15f));
        else if (f == 120)
            Input::TouchEnd(7);
        Frame();
    }
    ASSERT_TRUE(editor->LastRunIsSuccess())
        << CourseEditor::StateName(editor->state()) << " stops " << host.stops << " at "
        << editor->car()->node().WorldPosition().x << ", "
        << editor->car()->node().WorldPosition().y;
    const dg::Run run = *editor->LastRun();
    EXPECT_TRUE(run.pointer[run.tapFrame].touch());
    // Replayed on the course as the editor committed it (what a host saves).
    RunOutcome replay = PlayRun(CloneUtility::DeepClone(editor->save()), run);
    EXPECT_TRUE(replay.won) << replay.ToJson() << replay.error;
    EXPECT_EQ(replay.timeLeft, editor->runTimeLeft());
    EXPECT_EQ(replay.carPosition.x, editor->car()->node().WorldPosition().x);
    EXPECT_EQ(replay.carHeading, editor->car()->node().localRotation);
}

// A quick tap (its press and release in one frame) starts a run, also by a
// finger on a desktop that has a mouse; the replay starts in the same frame
// and ends the same.
TEST_F(RecordedRunTest, AQuickTapThatStartsARunStartsItsReplayToo) {
    enum class Tap { QuickClick, QuickTouch, HeldTouch };
    const std::pair<const char*, Tap> cases[] = {{"a quick click", Tap::QuickClick},
                                                 {"a quick touch", Tap::QuickTouch},
                                                 {"a touch held", Tap::HeldTouch}};
    for (const auto& [name, tap] : cases) {
        Input::SetMousePresent(true);
        Open(StraightRoad());
        editor->ToPrePlay();
        Frames(3);
        const PointerSample p = SteeringPointer(0, false, Screen::width());
        const Vec2 at{p.x, p.y};
        Input::SetMousePosition(at);
        if (tap == Tap::QuickClick) {
            Input::SetMouseButton(kMouseLeft, true);
            Input::SetMouseButton(kMouseLeft, false);
        } else {
            Input::TouchBegin(0, at);
            if (tap == Tap::QuickTouch) Input::TouchEnd(0);
        }
        Frame();
        EXPECT_EQ(editor->state(), CourseEditor::PLAY_MODE) << name;
        if (tap == Tap::HeldTouch) {
            Frames(10);
            Input::TouchEnd(0);
        }
        for (int f = 0; f < 4000 && editor->state() == CourseEditor::PLAY_MODE; ++f) Frame();
        ASSERT_TRUE(editor->LastRunIsSuccess()) << name;
        const dg::Run run = *editor->LastRun();
        RunOutcome replay = PlayRun(CloneUtility::DeepClone(editor->save()), run);
        EXPECT_TRUE(replay.won) << name << replay.ToJson() << replay.error;
        EXPECT_EQ(replay.waitFrames, static_cast<int>(run.tapFrame)) << name;
        EXPECT_EQ(replay.timeLeft, editor->runTimeLeft()) << name;
        EXPECT_EQ(replay.carPosition.x, editor->car()->node().WorldPosition().x) << name;
        EXPECT_EQ(replay.carPosition.y, editor->car()->node().WorldPosition().y) << name;
        editor->Dispose();
        editor.reset();
        Input::Reset();
    }
}

// Every build for play draws a fresh seed, so a fight's bands still come
// in another order on each retry; the seed goes with the run.
TEST_F(RecordedRunTest, EveryRetryDrawsAnotherSeed) {
    Open(SecondBandBlocked());
    std::vector<uint32_t> seeds;
    for (int attempt = 0; attempt < 3; ++attempt) {
        editor->ToPrePlay();
        const PointerSample off = SteeringPointer(1, true, Screen::width());
        Input::SetMousePosition({off.x, off.y});
        Input::SetMouseButton(kMouseLeft, true);
        for (int i = 0; i < 600 && editor->state() != CourseEditor::FAILURE; ++i) Frame();
        Input::SetMouseButton(kMouseLeft, false);
        ASSERT_NE(editor->LastRun(), nullptr);
        seeds.push_back(editor->LastRun()->seed);
    }
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_NE(seeds[1], seeds[2]);
}

TEST_F(RecordedRunTest, AStoppedOrRetriedRunIsNoRun) {
    Open(StraightRoad());
    editor->ToPrePlay();
    Input::SetMouseButton(kMouseLeft, true);
    Frames(30);
    // Without this check the retry below could come before the run had begun, and the test would
    // prove nothing.
    ASSERT_EQ(editor->state(), CourseEditor::PLAY_MODE);
    editor->ToPrePlay();  // the host's retry, mid-run
    Frames(2);
    EXPECT_EQ(editor->LastRun(), nullptr);
}

// A replay in the middle of a play-through (a server check, a ghost) leaves
// the editor's own recording whole.
TEST_F(RecordedRunTest, AReplayDuringARunLeavesItsRecordingWhole) {
    const CourseModel course = StraightRoad();
    dg::Run other;
    Drive(
        course, [](int) { return 0.0f; }, &other);
    Open(course);
    editor->ToPrePlay();
    const PointerSample straight = SteeringPointer(0, true, Screen::width());
    Input::SetMousePosition({straight.x, straight.y});
    Input::SetMouseButton(kMouseLeft, true);
    Frames(60);
    PlayRun(course, other);  // borrows the clock and the input, and gives them back
    for (int i = 0; i < 2000 && editor->state() == CourseEditor::PLAY_MODE; ++i) Frame();
    ASSERT_NE(editor->LastRun(), nullptr);
    const dg::Run run = *editor->LastRun();
    EXPECT_EQ(run.frames(), run.pointer.size());
    ASSERT_TRUE(editor->LastRunIsSuccess());
    RunOutcome again = PlayRun(CloneUtility::DeepClone(editor->save()), run);
    EXPECT_TRUE(again.won) << again.ToJson() << again.error;
    EXPECT_EQ(again.carPosition.y, editor->car()->node().WorldPosition().y);
}

// The run player as a program: the same run in two processes, and what it
// refuses.
class ReplayProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteWholeFile(
            coursePath, EncodeCourseFile(course, CourseFormat::BYTES, *Entities::entities), error))
            << error;
        dg::Run run;
        // The run has to be driven on the very course written above, since a replay refuses a run
        // of another course.
        Drive(
            course, [](int f) { return f % 120 < 60 ? 0.2f : -0.2f; }, &run);
        ASSERT_TRUE(WriteRunFile(runPath, run, error)) << error;
    }
    GameRun Replay(std::vector<std::string> args) { return RunGameToEnd(args, dir); }

    TempDir dir;
    std::string error;
    // Members are initialized in the order they are declared, so dir must stay above the paths
    // made from it. The comma operator runs EnsureStandaloneContent first, drops its result and
    // then builds the road.
    CourseModel course = (driving::EnsureStandaloneContent(), StraightRoad());
    std::string coursePath = dir.File("road.course"), runPath = dir.File("road.run");
};

TEST_F(ReplayProgramTest, TwoProcessesGiveTheSameFullOutcome) {
    GameRun a = Replay({"--headless", "--replay", runPath, "--course", coursePath});
    GameRun b = Replay({"--headless", "--replay", runPath, "--course", coursePath});
    // WEXITSTATUS means something only for a process that exited by itself, so WIFEXITED is asked
    // first; a crash by signal fails here too.
    ASSERT_TRUE(WIFEXITED(a.status) && WEXITSTATUS(a.status) == 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("\"won\":true"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("\"bossHP\":null"), std::string::npos) << a.out;
    // And the same as in this process.
    auto run = ReadRunFile(runPath, error);
    ASSERT_TRUE(run) << error;
    // The program prints the outcome as JSON and one newline, byte for byte what ToJson gives in
    // this process.
    EXPECT_EQ(a.out, PlayRun(course, *run).ToJson() + "\n");
}

// The tick trace: the same run twice gives the same bytes, and the same as
// this process gives, a line for every physics tick of the run.
TEST_F(ReplayProgramTest, TracesOfTheSameRunAreTheSameBytes) {
    const std::string a = dir.File("a.trace"), b = dir.File("b.trace");
    GameRun first =
        Replay({"--headless", "--replay", runPath, "--course", coursePath, "--trace", a});
    GameRun second =
        Replay({"--headless", "--replay", runPath, "--course", coursePath, "--trace", b});
    ASSERT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0) << first.err;
    ASSERT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0) << second.err;
    // Tracing changes nothing the run computes.
    GameRun plain = Replay({"--headless", "--replay", runPath, "--course", coursePath});
    EXPECT_EQ(first.out, plain.out);

    const std::string text = ReadFile(a);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text, ReadFile(b));
    auto run = ReadRunFile(runPath, error);
    ASSERT_TRUE(run) << error;
    TickTrace trace;
    PlayRun(course, *run, &trace);
    EXPECT_EQ(text, trace.text());
    // 60 frames a second on a 50 Hz physics clock: some 5 ticks in 6 frames.
    double seconds = 0;
    for (float d : run->frameDeltas) seconds += d;
    EXPECT_NEAR(static_cast<double>(trace.ticks()), seconds * 50, 3);
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), trace.ticks());
    EXPECT_EQ(text.rfind("frame ", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find(" phase running\n"), std::string::npos);
}

TEST_F(ReplayProgramTest, RefusesBadArgumentsAndBadRuns) {
    const std::string other = dir.File("other.course"), cut = dir.File("cut.run");
    ASSERT_TRUE(WriteWholeFile(
        other, EncodeCourseFile(StraightRoad(120), CourseFormat::BYTES, *Entities::entities),
        error));
    std::string bytes = ReadFile(runPath);
    ASSERT_TRUE(WriteWholeFile(cut, bytes.substr(0, bytes.size() / 2), error));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {"no course", {"--headless", "--replay", runPath}, 2, "--course FILE"},
        {"windowed", {"--replay", runPath, "--course", coursePath}, 2, "--headless"},
        {"a course without a run", {"--headless", "--course", coursePath}, 2, "--replay"},
        {"no run file", {"--headless", "--replay"}, 2, "needs a value"},
        {"frames of its own",
         {"--headless", "--replay", runPath, "--course", coursePath, "--frames", "9"},
         2,
         "the run's own frames"},
        {"a truncated run",
         {"--headless", "--replay", cut, "--course", coursePath},
         1,
         "truncated"},
        {"another course",
         {"--headless", "--replay", runPath, "--course", other},
         1,
         "another course"},
        {"the run as the course", {"--headless", "--replay", runPath, "--course", runPath}, 1, ""},
        {"a missing run",
         {"--headless", "--replay", dir.File("none.run"), "--course", coursePath},
         1,
         "none.run"},
        {"a trace in a missing folder",
         {"--headless", "--replay", runPath, "--course", coursePath, "--trace",
          dir.File("none/t.trace")},
         1,
         "cannot write " + dir.File("none/t.trace") + ": No such file"},
        {"a trace onto a folder",
         {"--headless", "--replay", runPath, "--course", coursePath, "--trace",
          dir.path().string()},
         1,
         "it is not a regular file"},
        {"a trace onto a full disk",
         {"--headless", "--replay", runPath, "--course", coursePath, "--trace", "/dev/full"},
         1,
         "No space left on device"},
        {"a trace onto the run",
         {"--headless", "--replay", runPath, "--course", coursePath, "--trace", runPath},
         2,
         "would overwrite the run or the course"},
        {"a trace without a replay", {"--headless", "--trace", dir.File("t.trace")}, 2, "--replay"},
    };
    for (const Case& c : cases) {
        GameRun r = Replay(c.args);
        ASSERT_TRUE(WIFEXITED(r.status)) << c.name << ": " << r.err;
        EXPECT_EQ(WEXITSTATUS(r.status), c.code) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
    // The run a trace was refused over is whole.
    EXPECT_EQ(ReadFile(runPath), bytes);
}

}  // namespace
}  // namespace dg::testing
