// A run saved at a frame and resumed in a fresh world (or brought back in
// the world that played on) plays on exactly as the unbroken run: every
// physics tick and the car's state after every following frame, bit for
// bit, and the outcome and the recording at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "autopilot/prover.h"
#include "autopilot/proving_ground.h"
#include "content/campaign.h"
#include "course/course.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "driving/car.h"
#include "driving/disappearing.h"
#include "driving/projectile.h"
#include "driving/standalone_content.h"
#include "driving/thwomp.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/physics/physics_world.h"
#include "platform/scene.h"
#include "play/run_player.h"
#include "play/tick_trace.h"

namespace dg {
namespace {

const std::string kFolder = std::string(DRIFTGRID_SOURCE_DIR) + "/content/story";

// The car and the clock after a frame, in hex floats: equal text, equal state.
std::string Observe(PlaySession& session) {
    PlayWorld::Enter enter(session.world());
    char text[512];
    const driving::Car* car = session.car();
    if (!car) return "no car";
    const Vec3 at = car->node().WorldPosition();
    std::snprintf(text, sizeof text, "%a %a %a | %a %a | %a %d | %d %a %d | %a %a %lld", at.x, at.y,
                  static_cast<double>(car->node().localRotation), car->speed().x, car->speed().y,
                  static_cast<double>(car->control()), car->drifting(),
                  static_cast<int>(car->GetPowerUpType()), static_cast<double>(car->powerUpFill()),
                  session.world().bossHP(), GameClock::FrameTime(), GameClock::PhysicsTime(),
                  static_cast<long long>(GameClock::FrameCount()));
    return text;
}

struct StoredRun {
    std::string id;
    CourseModel course;
    Run run;
};

StoredRun Load(const std::string& id, int seed) {
    static const LoadedCampaign campaign = [] {
        Entities::Initialize();
        return LoadCampaign(kFolder);
    }();
    StoredRun s;
    s.id = id;
    for (const std::vector<CourseAsset>* list : {&campaign.courses, &campaign.finals})
        for (const CourseAsset& a : *list)
            if (a.id == id) s.course = *ReadCourseStream(a._data).value;
    std::string error;
    const std::string file = seed ? id + "." + std::to_string(seed) + ".run" : id + ".run";
    auto run = ReadRunFile(kFolder + "/runs/" + file, error);
    EXPECT_TRUE(run) << error;
    if (run) s.run = *run;
    return s;
}

void PlayFrame(PlaySession& session, const Run& run, size_t i) {
    session.Frame(run.pointer[i], run.frameDeltas[i]);
}

// What a world holds at a frame that makes it worth saving there.
bool ShotsInFlight(Scene& scene) {
    return !scene.FindAll<driving::Projectile>().empty();
}
bool ShotSpent(Scene& scene) {
    for (const driving::Projectile* p : scene.FindAll<driving::Projectile>())
        if (p->spent()) return true;
    return false;
}
bool CrusherLaunched(Scene& scene) {
    for (const driving::Thwomp* t : scene.FindAll<driving::Thwomp>())
        if (t->moving()) return true;
    return false;
}
bool PieceDisappearing(Scene& scene) {
    return !scene.Local<driving::DisappearingList>().items.empty();
}
// A query between two steps found a contact whose event waits for the next.
bool ContactWaiting(Scene& scene) {
    const PhysicsWorld* physics = PhysicsWorld::Find(scene);
    return physics && physics->pendingEventCount() > 0;
}

struct Resumes {
    int resumed = 0;
    int inPlace = 0;  // of those, also brought back in the ended session
    std::vector<size_t> savedAt;
    int withShots = 0;  // saved with shots in flight
    std::string refusal, inPlaceRefusal;
};

// Saves at each of `ticks` (or the first frame after it where a snapshot
// can be taken) and checks the resumed run against the unbroken one, tick
// by tick: resumed in a fresh world, and in the session that played on to
// the end.
Resumes CheckResumes(const StoredRun& s, const std::vector<size_t>& ticks) {
    SCOPED_TRACE(s.id);
    Resumes result;
    const Run& run = s.run;
    PlaySession whole(s.course, SessionStart::Of(run));
    EXPECT_TRUE(whole.ready()) << whole.error();
    if (!whole.ready()) return result;
    // Every physics tick, and where each frame's ticks end in it.
    TickTrace tickTrace;
    whole.SetTrace(&tickTrace);
    std::vector<size_t> ticksAfter{0};
    if (run.tapFrame == 0) whole.TapNow();
    std::vector<std::string> trace{""};
    for (size_t i = 1; i < run.frames() && !whole.ended(); ++i) {
        PlayFrame(whole, run, i);
        trace.push_back(Observe(whole));
        ticksAfter.push_back(tickTrace.text().size());
    }
    whole.SetTrace(nullptr);
    const RunOutcome outcome = whole.Outcome();
    EXPECT_TRUE(outcome.won) << outcome.ToJson();

    for (size_t tick : ticks) {
        PlaySession first(s.course, SessionStart::Of(run));
        if (run.tapFrame == 0) first.TapNow();
        size_t i = 1;
        std::optional<PlaySnapshot> snapshot;
        for (; i < trace.size(); ++i) {
            PlayFrame(first, run, i);
            if (i < tick) continue;
            if ((snapshot = first.Save(&result.refusal))) break;
        }
        if (!snapshot) continue;
        EXPECT_EQ(snapshot->frame(), static_cast<int>(i));
        result.savedAt.push_back(i);
        result.withShots += ShotsInFlight(first.world().scene());
        std::string why;
        std::unique_ptr<PlaySession> again = PlaySession::Resume(s.course, *snapshot, &why);
        EXPECT_TRUE(again) << why;
        if (!again) continue;
        ++result.resumed;
        SCOPED_TRACE("resumed after frame " + std::to_string(i));
        TickTrace resumedTicks;
        again->SetTrace(&resumedTicks);
        for (size_t j = i + 1; j < trace.size(); ++j) {
            PlayFrame(*again, run, j);
            // The first frame that differs is the one to look at.
            const std::string seen = Observe(*again);
            EXPECT_EQ(seen, trace[j]) << "frame " << j;
            if (seen != trace[j]) break;
        }
        again->SetTrace(nullptr);
        EXPECT_TRUE(resumedTicks.text() == tickTrace.text().substr(ticksAfter[i]))
            << "the tick traces part";
        EXPECT_EQ(again->Outcome(), outcome) << again->Outcome().ToJson();
        EXPECT_TRUE(again->run() && again->run()->pointer == whole.run()->pointer &&
                    again->run()->frameDeltas == whole.run()->frameDeltas);
        // The session the snapshot came from plays on untouched.
        for (size_t j = i + 1; j < trace.size(); ++j) PlayFrame(first, run, j);
        EXPECT_EQ(first.Outcome(), outcome);
        // And the ended session, brought back in place (its bodies, which
        // the end took, put back), plays it again tick for tick; where it
        // lost a piece of the build it says so.
        if (first.RestoreInPlace(*snapshot, &why)) {
            ++result.inPlace;
            TickTrace inPlaceTicks;
            first.SetTrace(&inPlaceTicks);
            for (size_t j = i + 1; j < trace.size() && !first.ended(); ++j)
                PlayFrame(first, run, j);
            first.SetTrace(nullptr);
            EXPECT_TRUE(inPlaceTicks.text() == tickTrace.text().substr(ticksAfter[i]))
                << "the tick traces part in place";
            EXPECT_EQ(first.Outcome(), outcome);
        } else {
            result.inPlaceRefusal = why;
        }
    }
    return result;
}

// The frames of `s` (from 2 on) where `holds` is true of its world, `count`
// of them spread from the first to the last.
std::vector<size_t> FramesWhere(const StoredRun& s, const std::function<bool(Scene&)>& holds,
                                size_t count) {
    PlaySession session(s.course, SessionStart::Of(s.run));
    if (s.run.tapFrame == 0) session.TapNow();
    std::vector<size_t> frames;
    for (size_t i = 1; i < s.run.frames() && !session.ended(); ++i) {
        PlayFrame(session, s.run, i);
        if (i >= 2 && holds(session.world().scene())) frames.push_back(i);
    }
    if (frames.size() <= count) return frames;
    std::vector<size_t> spread;
    for (size_t k = 0; k < count; ++k)
        spread.push_back(frames[k * (frames.size() - 1) / (count - 1)]);
    return spread;
}

TEST(PlaySnapshot, APlainRunWithMovingPiecesResumesExactly) {
    for (const char* id : {"142", "097", "005"}) {
        const StoredRun s = Load(id, 0);
        const size_t n = s.run.frames();
        const Resumes r = CheckResumes(s, {1, 2, n / 5, n / 2, n - n / 5, n - 2});
        EXPECT_GE(r.resumed, 5) << id << ": " << r.refusal;
        EXPECT_GE(r.inPlace, 5) << id << ": " << r.inPlaceRefusal;
    }
}

// Any frame of a fight can be saved, shots in flight and all: each tick is
// saved at the tick itself. At 582 of 065 and 698 of 065 a friendly missile
// reaches the boss band in the very next step, which a resumed world must
// find as the unbroken one does.
TEST(PlaySnapshot, AFightRunResumesExactlyAtAnyFrame) {
    struct Case {
        const char* id;
        int seed;
        std::vector<size_t> ticks;
    };
    const Case cases[] = {
        {"065", 3, {2, 489, 582, 698, 949}},
        {"155", 1, {2, 493, 658, 957}},
    };
    for (const Case& c : cases) {
        const StoredRun s = Load(c.id, c.seed);
        const Resumes r = CheckResumes(s, c.ticks);
        EXPECT_EQ(r.savedAt, c.ticks) << c.id << ": " << r.refusal;
        EXPECT_EQ(r.resumed, static_cast<int>(c.ticks.size()));
        EXPECT_GE(r.withShots, 2) << c.id;
    }
}

// A launched crusher, a shot spent on a wall and a piece shrinking away
// live in routines, and a contact a query found waits for the next step;
// saved then, they go on exactly.
TEST(PlaySnapshot, WhatIsUnderWayResumesExactly) {
    struct Case {
        const char* id;
        int seed;
        const char* what;
        bool (*holds)(Scene&);
    };
    const Case cases[] = {
        {"003", 0, "a launched crusher", CrusherLaunched},
        {"003", 0, "a spent shot", ShotSpent},
        {"006", 0, "a spent shot", ShotSpent},
        {"014", 0, "a piece disappearing", PieceDisappearing},
        {"155", 3, "a contact event waiting", ContactWaiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + ", " + c.what);
        const StoredRun s = Load(c.id, c.seed);
        const std::vector<size_t> ticks = FramesWhere(s, c.holds, 3);
        ASSERT_FALSE(ticks.empty()) << "the run shows it no more";
        const Resumes r = CheckResumes(s, ticks);
        EXPECT_EQ(r.savedAt, ticks) << r.refusal;
        EXPECT_EQ(r.resumed, static_cast<int>(ticks.size()));
    }
}

// A laser turret's beams, fired while playing, are made again on resuming.
TEST(PlaySnapshot, ALaserCourseRunResumesExactly) {
    driving::EnsureStandaloneContent();
    StoredRun s;
    s.id = "laser gate";
    s.course = proving::LaserGateCourse();
    const ProveReport report = Prove(s.course, ProveOptions{});
    ASSERT_EQ(report.verdict, ProveReport::FOUND);
    s.run = report.seeds.at(0).run;
    const size_t n = s.run.frames();
    const Resumes r = CheckResumes(s, {2, n / 5, n / 3, n / 2, n - n / 5, n - 2});
    EXPECT_GE(r.resumed, 6) << r.refusal;
    EXPECT_EQ(r.inPlace, 6) << r.inPlaceRefusal;
}

TEST(PlaySnapshot, ResumingOnAnotherCourseIsRefused) {
    const StoredRun s = Load("142", 0);
    PlaySession session(s.course, SessionStart::Of(s.run));
    for (size_t i = 1; i < 30; ++i) PlayFrame(session, s.run, i);
    std::optional<PlaySnapshot> snapshot = session.Save();
    ASSERT_TRUE(snapshot);
    std::string why;
    EXPECT_EQ(PlaySession::Resume(Load("097", 0).course, *snapshot, &why), nullptr);
    EXPECT_NE(why.find("another course"), std::string::npos) << why;
}

}  // namespace
}  // namespace dg
