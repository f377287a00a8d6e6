// Courses touched up by hand: the table's edited mark, and the campaign tool
// keeping such a course as it is instead of making it again from its seed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "content/campaign.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

CampaignEntry Entry(const std::string& id, bool edited) {
    CampaignEntry e;
    e.id = id;
    e.name = "Course " + id;
    e.seed = 7;
    e.file = "courses/" + id + ".course.gz";
    e.runs = 1;
    e.edited = edited;
    return e;
}

TEST(EditedMarkTest, SurvivesTheTableAndOlderTablesReadUnedited) {
    std::string error;
    auto read =
        ReadCampaignTable(WriteCampaignTable({Entry("142", true), Entry("097", false)}), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->size(), 2u);
    EXPECT_TRUE((*read)[0].edited);
    EXPECT_FALSE((*read)[1].edited);

    // A table written before hand edits has no such column: every course in
    // it is the generator's.
    std::string table = WriteCampaignTable({Entry("142", true)});
    std::string older;
    for (size_t from = 0; from < table.size();) {
        size_t end = table.find('\n', from);
        std::string line = table.substr(from, end - from);
        older += line.substr(0, line.rfind('\t')) + "\n";
        from = end + 1;
    }
    read = ReadCampaignTable(older, error);
    ASSERT_TRUE(read) << error;
    EXPECT_FALSE((*read)[0].edited);
}

TEST(EditedMarkTest, RefusesAnythingButZeroOrOne) {
    std::string table = WriteCampaignTable({Entry("142", true)});
    ASSERT_EQ(table.substr(table.size() - 3), "\t1\n");
    for (const char* cell : {"2", "-1", "yes", ""}) {
        std::string text = table.substr(0, table.size() - 2) + cell + "\n";
        std::string error;
        EXPECT_FALSE(ReadCampaignTable(text, error)) << cell;
        EXPECT_NE(error.find("line 2: the edited column"), std::string::npos) << error;
    }
}

// The campaign tool over a copy of the shipped campaign: an edited course's
// stream stays byte for byte, its mark stays, and a course that is not
// marked is made again from its seed (here over a stand-in stream).
TEST(EditedCampaignToolTest, KeepsAnEditedCourseAndRemakesTheOthers) {
    const fs::path tool = fs::path(DRIFTGRID_BINARY_DIR) / "tools/course_tool/driftgrid-course";
    if (!fs::exists(tool)) GTEST_SKIP() << "driftgrid-course is not built";
    const fs::path shipped = fs::path(DRIFTGRID_SOURCE_DIR) / "content/story";
    testing::TempDir dir;
    const fs::path out = dir.path() / "story";
    fs::create_directories(out);
    fs::copy(shipped / kCampaignTable, out / kCampaignTable);
    fs::copy(shipped / "courses", out / "courses");
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string error;
    auto table = ReadCampaignTable(read(out / kCampaignTable), error);
    ASSERT_TRUE(table) << error;
    std::string editedId, plainId;
    for (const CampaignEntry& e : *table) {
        if (e.edited && editedId.empty()) editedId = e.id;
        if (!e.edited && !e.final && plainId.empty()) plainId = e.id;
    }
    ASSERT_FALSE(editedId.empty()) << "the shipped campaign holds no edited course";
    const std::string editedFile = "courses/" + editedId + ".course.gz";
    const std::string plainFile = "courses/" + plainId + ".course.gz";
    const std::string editedBytes = read(out / editedFile);
    const std::string plainBytes = read(out / plainFile);
    // Stand in the edited course's stream for the plain one: a tool that
    // keeps it must have made it again.
    fs::copy_file(out / editedFile, out / plainFile, fs::copy_options::overwrite_existing);

    std::string command = tool.string() + " campaign " + out.string() + " --no-prove >" +
                          dir.File("log.txt") + " 2>&1 </dev/null";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read(dir.File("log.txt"));

    EXPECT_EQ(read(out / editedFile), editedBytes) << editedId << " was made again";
    EXPECT_EQ(read(out / plainFile), plainBytes) << plainId << " was not made again";
    auto after = ReadCampaignTable(read(out / kCampaignTable), error);
    ASSERT_TRUE(after) << error;
    for (const CampaignEntry& e : *after) {
        bool wasEdited = false;
        for (const CampaignEntry& o : *table)
            if (o.id == e.id) wasEdited = o.edited;
        EXPECT_EQ(e.edited, wasEdited) << e.id;
    }
}

}  // namespace
}  // namespace dg
