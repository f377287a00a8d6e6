// Loading a campaign folder: what is missing, what is broken, what is loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/campaign.h"
#include "content/course_generator.h"
#include "content/course_pack.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "platform/log.h"
#include "story/courses.h"
#include "story/story_map.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

// Builds a small but complete campaign folder on disk and loads it back, first whole and then
// damaged. SetUp plans the entries from the story map, writes one packed course under each planned
// file name and adds the table that lists them. The tests then either read the folder as it is or
// spoil one part of it before loading. GoogleTest makes a new fixture for each test, so damage
// done in one does not reach the next.
class CampaignLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Entities::Initialize();
        const StoryMap& s = StoryMap::Story();
        entries = PlanCampaign({s.gridDefinition, s.startId, s.finalId, s.initialPath}, 3);
        // The entries' file names start with "courses/", and an ofstream does not create missing
        // folders, so this must come before the writes.
        fs::create_directories(dir.path() / "courses");
        // Every course the same small one: the loader does not care what they hold.
        CourseModel course = GenerateCourse({1, 1, false, 0}, *Entities::entities).course;
        // Packed once, outside the loop, since the same bytes go into every file.
        std::vector<uint8_t> packed = PackCourseBytes(WriteCourseStream(course));
        for (const CampaignEntry& e : entries)
            std::ofstream(dir.File(e.file), std::ios::binary)
                .write(reinterpret_cast<const char*>(packed.data()),
                       static_cast<std::streamsize>(packed.size()));
        std::ofstream(dir.File(kCampaignTable)) << WriteCampaignTable(entries);
    }

    testing::TempDir dir;
    std::vector<CampaignEntry> entries;
};

// The seed-3 plan gives 118 map courses and 3 final sections. The loader splits them into two
// lists, so index 0 of courses must match index 0 of the plan.
TEST_F(CampaignLoaderTest, LoadsCoursesAndFinalSectionsInTableOrder) {
    LoadedCampaign loaded = LoadCampaign(dir.path().string());
    ASSERT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.courses.size(), 118u);
    ASSERT_EQ(loaded.finals.size(), 3u);
    EXPECT_EQ(loaded.finals[0].id, "final-1");
    EXPECT_EQ(loaded.courses[0].id, entries[0].id);
    EXPECT_EQ(loaded.courses[0].name, entries[0].name);
    EXPECT_EQ(loaded.courses[0].background, entries[0].background);
    EXPECT_TRUE(loaded.courses[0].Load().groundLayer);
    EXPECT_EQ(loaded.courses[0].Load(),
              GenerateCourse({1, 1, false, 0}, *Entities::entities).course);
}

TEST_F(CampaignLoaderTest, AMissingFileLeavesAnEmptyTileReportedOnce) {
    fs::remove(dir.File("courses/097.course.gz"));
    {
        // The enclosing block closes this stream, so the bad bytes are on disk before LoadCampaign
        // reads them.
        std::ofstream broken(dir.File("courses/141.course.gz"), std::ios::binary | std::ios::trunc);
        broken << "not a pack";
    }
    // Started before LoadCampaign and kept past Initialize, so the count of two covers the
    // warnings of both calls.
    LogCapture log;
    Courses courses;
    ASSERT_TRUE(courses.LoadCampaign(dir.path().string()));
    courses.Initialize();
    std::vector<std::string> warnings;
    for (const auto& line : log.lines()) warnings.push_back(line.text);
    // An ASSERT, because the lines below index both warnings.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("1 course files cannot be read"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("141.course.gz"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[1], "1 of 118 story courses are missing: 097");
    EXPECT_EQ(courses.Get("097"), nullptr);
    // A file that is there but broken keeps its tile; the course reads as the empty one.
    ASSERT_NE(courses.Get("141"), nullptr);
    EXPECT_EQ(courses.Get("141")->course->Load(), CourseModel::CreateEmpty());
}

TEST_F(CampaignLoaderTest, ABrokenTableLoadsNothingAndSaysWhy) {
    // The header names just id and kind, so the table is refused for its columns and the course
    // files play no part.
    std::ofstream(dir.File(kCampaignTable), std::ios::trunc) << "id\tkind\n142\tcourse\n";
    LogCapture log;
    Courses courses;
    EXPECT_FALSE(courses.LoadCampaign(dir.path().string()));
    EXPECT_TRUE(courses.courseList.empty());
    // Counted before the second load below, whose own log lines would otherwise be included.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("no column"), std::string::npos) << log.lines()[0].text;
    EXPECT_FALSE(courses.LoadCampaign(dir.File("nowhere")));
}

}  // namespace
}  // namespace dg
