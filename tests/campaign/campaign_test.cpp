// The campaign as it ships in content/story: every map id, the final a fight,
// three final sections, every stream decoding, validating and keeping the
// generator's promises, and each one made again from its table line (but for
// the few touched up by hand in the editor, which must differ from it).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "autopilot/run_margins.h"
#include "content/campaign.h"
#include "content/course_generator.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "play/run_player.h"
#include "story/courses.h"
#include "story/story_map.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const std::string kFolder = std::string(DRIFTGRID_SOURCE_DIR) + "/content/story";

class ShippedCampaignTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Entities::Initialize();
        campaign = new LoadedCampaign(LoadCampaign(kFolder));
    }
    static void TearDownTestSuite() {
        delete campaign;
        campaign = nullptr;
    }
    static LoadedCampaign* campaign;
};
LoadedCampaign* ShippedCampaignTest::campaign = nullptr;

TEST_F(ShippedCampaignTest, HoldsEveryMapIdAndTheFinalSections) {
    ASSERT_EQ(campaign->error, "");
    EXPECT_TRUE(campaign->missing.empty());
    EXPECT_TRUE(campaign->problems.empty()) << campaign->problems.front();
    std::set<std::string> ids;
    for (const CourseAsset& a : campaign->courses) ids.insert(a.id);
    for (const auto& line : StoryMap::Story().gridDefinition)
        for (const std::string& id : line)
            if (id != StoryMap::EMPTY) {
                EXPECT_TRUE(ids.count(id)) << id << " has no course";
            }
    EXPECT_EQ(ids.size(), 118u);
    EXPECT_GE(campaign->finals.size(), 3u);

    Courses courses(campaign->courses, campaign->finals);
    courses.Initialize();
    const CourseTile* final = courses.Get(StoryMap::Story().finalId);
    ASSERT_NE(final, nullptr);
    EXPECT_TRUE(final->course->isFight);
    EXPECT_GE(courses.BossCount(), 5);
    for (const CourseTile* boss : courses.GetNonFinalBosses()) {
        EXPECT_FALSE(boss->isInitialPath) << boss->course->id;
    }
}

TEST_F(ShippedCampaignTest, EveryStreamDecodesValidatesAndKeepsItsPromises) {
    std::vector<CourseAsset*> all;
    for (CourseAsset& a : campaign->courses) all.push_back(&a);
    for (CourseAsset& a : campaign->finals) all.push_back(&a);
    for (CourseAsset* a : all) {
        SCOPED_TRACE(a->id);
        auto read = ReadCourseStream(a->_data);
        ASSERT_TRUE(read.value) << "does not decode";
        CourseModel course = *read.value;
        EXPECT_EQ(CheckCourse(course, *Entities::entities), "");
        EXPECT_TRUE(course.Validate(*Entities::entities));
        EXPECT_EQ(course.isFight, a->isFight) << "the table and the stream disagree on the fight";
        EXPECT_GE(course.duration, CourseModel::MIN_DURATION);
        EXPECT_GE(a->background.palette, 0);
        EXPECT_LE(a->background.palette, 4);
        EXPECT_FALSE(a->name.empty());
    }
}

TEST_F(ShippedCampaignTest, EachCourseIsItsTableLineMadeAgain) {
    std::string error;
    std::ifstream in(kFolder + "/" + kCampaignTable);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto table = ReadCampaignTable(text, error);
    ASSERT_TRUE(table) << error;
    size_t i = 0, f = 0;
    uintmax_t bytes = 0;
    std::vector<std::string> edited;
    for (const CampaignEntry& e : *table) {
        const CourseAsset& a = e.final ? campaign->finals[f++] : campaign->courses[i++];
        ASSERT_EQ(a.id, e.id);
        bytes += fs::file_size(kFolder + "/" + e.file);
        GeneratedCourse made =
            GenerateCourse({e.seed, e.tier, e.fight, e.attempt}, *Entities::entities);
        // The time limit comes from the proved run, the rest from the seed.
        made.course.duration = e.duration;
        const bool same = WriteCourseStream(made.course) == a._data;
        if (e.edited) {
            // A course touched up by hand is no longer its seed's; the mark
            // must not hide a course that was never edited.
            edited.push_back(e.id);
            EXPECT_FALSE(same) << e.id << " is marked edited but is what its seed makes";
            continue;
        }
        EXPECT_TRUE(same) << e.id << " is not what its seed makes";
    }
    std::string list;
    for (const std::string& id : edited) list += " " + id;
    std::cout << "[          ] " << edited.size()
              << " hand-edited course(s) not made again:" << list << "\n";
    for (const auto& file : fs::directory_iterator(kFolder + "/runs")) bytes += file.file_size();
    // A few MB at most: the whole campaign, table and runs included.
    EXPECT_LT(bytes + text.size(), 4u << 20);
}

// Every course and final section with its stored winning runs: one for a
// plain course, one per band order for a fight; each replayed here.
TEST_F(ShippedCampaignTest, EveryStoredRunStillWins) {
    std::string error;
    std::ifstream in(kFolder + "/" + kCampaignTable);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto table = ReadCampaignTable(text, error);
    ASSERT_TRUE(table) << error;
    size_t i = 0, f = 0, index = 0;
    for (const CampaignEntry& e : *table) {
        SCOPED_TRACE(e.id);
        const CourseAsset& a = e.final ? campaign->finals[f++] : campaign->courses[i++];
        // Under the sanitizers every run plays ten times slower: there a
        // tenth of the campaign checks the player's memory, and the plain
        // build replays it all.
        if (kSanitized && index++ % 10 != 0) continue;
        auto course = ReadCourseStream(a._data).value;
        ASSERT_TRUE(course);
        const int wanted = e.fight ? 5 : 1;
        EXPECT_EQ(e.runs, wanted);
        double slowest = 0;
        for (int seed = 1; seed <= wanted; ++seed) {
            auto run =
                ReadRunFile(kFolder + "/" + CampaignRunFile(e, static_cast<uint32_t>(seed)), error);
            ASSERT_TRUE(run) << error;
            RunOutcome outcome = PlayRun(*course, *run);
            EXPECT_TRUE(outcome.won) << outcome.ToJson();
            // No stored run wins by a wheel over the void or a last-second
            // finish: a player following it has room to spare.
            const RunMargins margins = MeasureRunMargins(*course, *run);
            EXPECT_GE(margins.minClearance, 0.25f) << "seed " << seed;
            if (margins.timed) {
                EXPECT_GE(margins.slack, 0.1f) << "seed " << seed;
            }
            if (e.fight) {
                EXPECT_EQ(outcome.bossHP, 0) << outcome.ToJson();
                EXPECT_EQ(run->seed, static_cast<uint32_t>(seed)) << "two runs of one band order";
            }
            double seconds = 0;
            for (float d : run->frameDeltas) seconds += d;
            slowest = std::max(slowest, seconds);
        }
        // The limit follows from the slowest winning run.
        EXPECT_EQ(e.duration, DurationFor(static_cast<float>(slowest), e.tier, e.fight));
    }
}

}  // namespace
}  // namespace dg
