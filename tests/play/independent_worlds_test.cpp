// Worlds of their own share nothing: one stored run played alone, in four
// worlds stepped in turn on one thread and in four worlds on four threads
// leaves the same trace, tick for tick and bit for bit. Under the thread
// sanitizer the threaded case also proves that they touch no common state.
#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/course_pack.h"
#include "course/course_limits.h"
#include "course/course_stream.h"
#include "course/run_file.h"
#include "driving/standalone_content.h"
#include "platform/checked_file.h"
#include "play/run_player.h"
#include "play/tick_trace.h"

namespace dg {
namespace {

constexpr int kWorlds = 4;
const std::string kStory = std::string(DRIFTGRID_SOURCE_DIR) + "/content/story";

struct StoredRun {
    CourseModel course;
    Run run;
};

// A campaign course and one of its runs, as the game ships them.
StoredRun Load(const std::string& course, const std::string& run) {
    driving::EnsureStandaloneContent();
    StoredRun out;
    std::string error;
    auto packed = ReadWholeFile(kStory + "/courses/" + course + ".course.gz", 1 << 20, error);
    EXPECT_TRUE(packed) << error;
    if (!packed) return out;
    auto stream =
        UnpackCourseBytes({reinterpret_cast<const uint8_t*>(packed->data()), packed->size()},
                          CourseLimits::MAX_STREAM_BYTES, error);
    EXPECT_TRUE(stream) << error;
    if (!stream) return out;
    auto model = ReadCourseStream(*stream).value;
    EXPECT_TRUE(model) << course;
    auto stored = ReadRunFile(kStory + "/runs/" + run + ".run", error);
    EXPECT_TRUE(stored) << error;
    if (model) out.course = std::move(*model);
    if (stored) out.run = std::move(*stored);
    return out;
}

struct Played {
    std::string trace;
    std::string outcome;
};

Played PlayAlone(const StoredRun& s) {
    TickTrace trace;
    RunOutcome o = PlayRun(s.course, s.run, &trace);
    EXPECT_TRUE(o.played) << o.error;
    return {trace.text(), o.ToJson()};
}

// Where two traces first part, as a message; empty when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    size_t line = 1, at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        if (a[at++] == '\n') ++line;
    auto lineOf = [&](const std::string& t) {
        size_t begin = t.rfind('\n', at == 0 ? 0 : at - 1);
        begin = begin == std::string::npos || at == 0 ? 0 : begin + 1;
        return t.substr(begin, t.find('\n', begin) - begin);
    };
    return "tick " + std::to_string(line) + ":\n  " + lineOf(a) + "\n  " + lineOf(b);
}

// Plays each run in a world of its own on a thread of its own, all at once:
// the builds too, which is where worlds once shared a registry.
std::vector<Played> PlayOnThreads(const std::vector<const StoredRun*>& runs) {
    std::vector<Played> played(runs.size());
    std::latch start(static_cast<std::ptrdiff_t>(runs.size()));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back([&, i] {
            TickTrace trace;
            start.arrive_and_wait();
            auto playback = std::make_unique<RunPlayback>(runs[i]->course, runs[i]->run, &trace);
            while (playback->Step()) {
            }
            played[i] = {trace.text(), playback->Outcome().ToJson()};
        });
    for (std::thread& t : threads) t.join();
    return played;
}

class IndependentWorlds : public ::testing::TestWithParam<std::array<const char*, 2>> {
  protected:
    StoredRun stored = Load(GetParam()[0], GetParam()[1]);
};

TEST_P(IndependentWorlds, AloneAndTwiceGiveTheSameTrace) {
    const Played first = PlayAlone(stored), second = PlayAlone(stored);
    ASSERT_FALSE(first.trace.empty());
    EXPECT_NE(first.outcome.find("\"won\":true"), std::string::npos) << first.outcome;
    EXPECT_EQ(FirstDifference(first.trace, second.trace), "");
    EXPECT_EQ(first.outcome, second.outcome);
}

TEST_P(IndependentWorlds, FourSteppedInTurnOnOneThreadPlayAsOneAlone) {
    const Played alone = PlayAlone(stored);
    std::vector<std::unique_ptr<TickTrace>> traces;
    std::vector<std::unique_ptr<RunPlayback>> worlds;
    for (int i = 0; i < kWorlds; ++i) {
        traces.push_back(std::make_unique<TickTrace>());
        worlds.push_back(std::make_unique<RunPlayback>(stored.course, stored.run, traces[i].get()));
    }
    // Each frame: world 1, 2, 3 and 4 in turn, until every one has ended.
    for (bool any = true; any;) {
        any = false;
        for (auto& w : worlds) any = w->Step() || any;
    }
    for (int i = 0; i < kWorlds; ++i) {
        EXPECT_EQ(FirstDifference(alone.trace, traces[i]->text()), "") << "world " << i + 1;
        EXPECT_EQ(worlds[i]->Outcome().ToJson(), alone.outcome) << "world " << i + 1;
    }
}

TEST_P(IndependentWorlds, FourOnFourThreadsPlayAsOneAlone) {
    const Played alone = PlayAlone(stored);
    const std::vector<Played> played =
        PlayOnThreads(std::vector<const StoredRun*>(kWorlds, &stored));
    for (int i = 0; i < kWorlds; ++i) {
        EXPECT_EQ(FirstDifference(alone.trace, played[i].trace), "") << "thread " << i + 1;
        EXPECT_EQ(played[i].outcome, alone.outcome) << "thread " << i + 1;
    }
}

// Four courses at once, each on a thread of its own: between them the
// final's three sections hold most kinds of piece the story has, so the
// threads reach most of what a world can share.
TEST(IndependentWorldsOfDifferentCourses, PlayOnThreadsAsEachAlone) {
    const std::array<std::array<const char*, 2>, kWorlds> runs{{{"final-1", "final-1.1"},
                                                                {"final-2", "final-2.3"},
                                                                {"final-3", "final-3.5"},
                                                                {"155", "155.2"}}};
    std::vector<StoredRun> stored;
    std::vector<Played> alone;
    for (const auto& r : runs) {
        stored.push_back(Load(r[0], r[1]));
        alone.push_back(PlayAlone(stored.back()));
    }
    const std::vector<Played> played =
        PlayOnThreads({&stored[0], &stored[1], &stored[2], &stored[3]});
    for (int i = 0; i < kWorlds; ++i) {
        EXPECT_EQ(FirstDifference(alone[i].trace, played[i].trace), "") << runs[i][1];
        EXPECT_EQ(played[i].outcome, alone[i].outcome) << runs[i][1];
        EXPECT_NE(alone[i].outcome.find("\"won\":true"), std::string::npos) << alone[i].outcome;
    }
}

// A plain course, and a fight whose band order follows from its run's seed.
INSTANTIATE_TEST_SUITE_P(StoredRuns, IndependentWorlds,
                         ::testing::Values(std::array<const char*, 2>{"097", "097"},
                                           std::array<const char*, 2>{"083", "083.4"}),
                         [](const auto& info) {
                             std::string name = info.param[1];
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return "run_" + name;
                         });

}  // namespace
}  // namespace dg
