// A run saved at a frame and resumed in a fresh world plays on exactly as
// the unbroken run: the car's state after every following frame, bit for
// bit, and the outcome and the recording at the end.
#include <gtest/gtest.h>

#include <cstdio>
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
#include "driving/standalone_content.h"
#include "platform/game_clock.h"
#include "platform/node.h"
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

// Saves at each of `ticks` (or the first frame after it where a snapshot
// can be taken) and checks the resumed run against the unbroken one.
// `inPlace` counts the resumes that the ended session also took in place.
int CheckResumes(const StoredRun& s, const std::vector<size_t>& ticks, std::string* refusal,
                 int* inPlace = nullptr, std::string* inPlaceRefusal = nullptr) {
    SCOPED_TRACE(s.id);
    const Run& run = s.run;
    PlaySession whole(s.course, SessionStart::Of(run));
    EXPECT_TRUE(whole.ready()) << whole.error();
    if (!whole.ready()) return 0;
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

    int resumed = 0, restoredInPlace = 0;
    std::string lastRefusal, lastInPlaceRefusal;
    for (size_t tick : ticks) {
        PlaySession first(s.course, SessionStart::Of(run));
        if (run.tapFrame == 0) first.TapNow();
        size_t i = 1;
        std::optional<PlaySnapshot> snapshot;
        for (; i < trace.size(); ++i) {
            PlayFrame(first, run, i);
            if (i < tick) continue;
            if ((snapshot = first.Save(&lastRefusal))) break;
        }
        if (!snapshot) continue;
        EXPECT_EQ(snapshot->frame(), static_cast<int>(i));
        std::string why;
        std::unique_ptr<PlaySession> again = PlaySession::Resume(s.course, *snapshot, &why);
        EXPECT_TRUE(again) << why;
        if (!again) continue;
        ++resumed;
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
        // the end took, put back), plays it again tick for tick.
        if (first.RestoreInPlace(*snapshot, &why)) {
            ++restoredInPlace;
            TickTrace inPlaceTicks;
            first.SetTrace(&inPlaceTicks);
            for (size_t j = i + 1; j < trace.size() && !first.ended(); ++j)
                PlayFrame(first, run, j);
            first.SetTrace(nullptr);
            EXPECT_TRUE(inPlaceTicks.text() == tickTrace.text().substr(ticksAfter[i]))
                << "the tick traces part in place";
            EXPECT_EQ(first.Outcome(), outcome);
        } else {
            lastInPlaceRefusal = why;
        }
    }
    if (refusal) *refusal = lastRefusal;
    if (inPlaceRefusal) *inPlaceRefusal = lastInPlaceRefusal;
    if (inPlace) *inPlace = restoredInPlace;
    return resumed;
}

TEST(PlaySnapshot, APlainRunWithMovingPiecesResumesExactly) {
    for (const char* id : {"142", "097", "005"}) {
        const StoredRun s = Load(id, 0);
        const size_t n = s.run.frames();
        std::string refusal, inPlaceRefusal;
        int inPlace = 0;
        EXPECT_GE(CheckResumes(s, {1, 2, n / 5, n / 2, n - n / 5, n - 2}, &refusal, &inPlace,
                               &inPlaceRefusal),
                  5)
            << refusal;
        EXPECT_GE(inPlace, 5) << inPlaceRefusal;
    }
}

// A fight's turrets and barrels, beams and blades are carried; shots in
// flight are not: saving says so, and the run is resumed from the first
// frame after each tick where it can be saved.
TEST(PlaySnapshot, AFightRunResumesExactlyWhereItCanBeSaved) {
    for (const auto& [id, seed] : {std::pair{"065", 3}, {"155", 1}}) {
        const StoredRun s = Load(id, seed);
        const size_t n = s.run.frames();
        std::string refusal;
        EXPECT_GE(CheckResumes(s, {2, n / 6, n / 3, n / 2, 2 * n / 3, n - 30}, &refusal), 1)
            << id << ": " << refusal;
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
    std::string refusal, inPlaceRefusal;
    int inPlace = 0;
    EXPECT_GE(CheckResumes(s, {2, n / 5, n / 3, n / 2, n - n / 5, n - 2}, &refusal, &inPlace,
                           &inPlaceRefusal),
              6)
        << refusal;
    EXPECT_EQ(inPlace, 6) << inPlaceRefusal;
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
