/*
 * Feeds the headless course viewer files from a temporary directory and checks its return code and
 * the JSON text it leaves in `out`. One model is written as raw stream bytes and again as Base64
 * text, and both must give the same summary. Unreadable input must return 1.
 */
#include "shell/course_viewer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "course/base64.h"
#include "course/course_stream.h"
#include "support/temp_dir.h"
#include "world_support.h"

namespace dg {
namespace {

class CourseViewerTest : public testing::WorldFixture {
  protected:
    std::string Write(const std::string& name, const std::string& contents) {
        std::string path = dir.File(name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    testing::TempDir dir;
};

TEST_F(CourseViewerTest, SummarizesStreamAndBase64Files) {
    CourseModel m = CourseModel::CreateEmpty();
    (*m.groundLayer->ids)(30, 30) = Entities::NORMAL_GROUND;  // one lone cell
    (*m.aboveLayer->ids)(10, 50) = Entities::KEY_1;
    (*m.aboveLayer->ids)(20, 50) = Entities::KEY_1;
    std::vector<uint8_t> bytes = WriteCourseStream(m);
    std::string raw(bytes.begin(), bytes.end());
    for (const std::string& path :
         {Write("view.course", raw), Write("view.txt", Base64Encode(bytes) + "\n")}) {
        std::string out;
        ASSERT_EQ(RunCourseViewerHeadless(*scene, path, out), 0) << out;
        auto j = nlohmann::json::parse(out);
        EXPECT_EQ(j["sectionCount"], 1);
        auto& ground = j["sections"][0]["layers"][0];
        EXPECT_EQ(ground["layer"], "ground");
        ASSERT_EQ(ground["terrains"].size(), 1u);
        auto& cell = ground["terrains"][0]["sections"][0];
        EXPECT_EQ(ground["terrains"][0]["kind"], "ground");
        // The filled cell is in column 30; the 20 reported is the x of the section holding it.
        EXPECT_EQ(cell["x"], 20);
        // A lone cell is four rounded quarters: 4 x 11 vertices and 4 x 9 triangles.
        EXPECT_EQ(cell["vertices"], 44);
        EXPECT_EQ(cell["triangles"], 36);
        EXPECT_EQ(cell["rimVertices"], 80);
        EXPECT_EQ(cell["rimTriangles"], 72);
        EXPECT_EQ(j["sections"][0]["objects"]["yellow key"], 2);
        // The test adds no start, so this one comes with CreateEmpty.
        EXPECT_EQ(j["sections"][0]["objects"]["start"], 1);
    }
}

TEST_F(CourseViewerTest, ReportsUnreadableFiles) {
    std::string out;
    EXPECT_EQ(RunCourseViewerHeadless(*scene, Write("junk.txt", "not a course"), out), 1);
    EXPECT_TRUE(nlohmann::json::parse(out).contains("error"));
    EXPECT_EQ(RunCourseViewerHeadless(*scene, "/nonexistent/file", out), 1);
}

}  // namespace
}  // namespace dg
