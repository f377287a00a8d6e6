// Courses touched up by hand: the table's edited mark, and the campaign tool
// keeping such a course as it is instead of making it again from its seed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "content/campaign.h"
#include "content/course_pack.h"
#include "course/course_limits.h"
#include "course/course_model.h"
#include "course/course_stream.h"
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

// A copy of the shipped campaign in a fresh folder for the campaign tool to
// run over.
class EditedCampaignToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tool = fs::path(DRIFTGRID_BINARY_DIR) / "tools/course_tool/driftgrid-course";
        if (!fs::exists(tool)) GTEST_SKIP() << "driftgrid-course is not built";
        fs::create_directories(out);
        for (const char* part : {kCampaignTable, "courses", "runs"})
            fs::copy(shipped / part, out / part);
        std::string error;
        auto read = ReadCampaignTable(Read(out / kCampaignTable), error);
        ASSERT_TRUE(read) << error;
        table = std::move(*read);
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Whether `campaign` with `options` ended well; its output in log.txt.
    bool RunCampaign(const std::string& options) {
        std::string command = tool.string() + " campaign " + out.string() + options + " >" +
                              dir.File("log.txt") + " 2>&1 </dev/null";
        int status = std::system(command.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    fs::path tool;
    const fs::path shipped = fs::path(DRIFTGRID_SOURCE_DIR) / "content/story";
    testing::TempDir dir;
    const fs::path out = dir.path() / "story";
    std::vector<CampaignEntry> table;
};

// The campaign tool over a copy of the shipped campaign: an edited course's
// stream stays byte for byte, its mark stays, and a course that is not
// marked is made again from its seed (here over a stand-in stream).
TEST_F(EditedCampaignToolTest, KeepsAnEditedCourseAndRemakesTheOthers) {
    std::string editedId, plainId;
    for (const CampaignEntry& e : table) {
        if (e.edited && editedId.empty()) editedId = e.id;
        if (!e.edited && !e.final && plainId.empty()) plainId = e.id;
    }
    ASSERT_FALSE(editedId.empty()) << "the shipped campaign holds no edited course";
    const std::string editedFile = "courses/" + editedId + ".course.gz";
    const std::string plainFile = "courses/" + plainId + ".course.gz";
    const std::string editedBytes = Read(out / editedFile);
    const std::string plainBytes = Read(out / plainFile);
    // Stand in the edited course's stream for the plain one: a tool that
    // keeps it must have made it again.
    fs::copy_file(out / editedFile, out / plainFile, fs::copy_options::overwrite_existing);

    ASSERT_TRUE(RunCampaign(" --no-prove")) << Read(dir.File("log.txt"));

    EXPECT_EQ(Read(out / editedFile), editedBytes) << editedId << " was made again";
    EXPECT_EQ(Read(out / plainFile), plainBytes) << plainId << " was not made again";
    std::string error;
    auto after = ReadCampaignTable(Read(out / kCampaignTable), error);
    ASSERT_TRUE(after) << error;
    for (const CampaignEntry& e : *after) {
        bool wasEdited = false;
        for (const CampaignEntry& o : table)
            if (o.id == e.id) wasEdited = o.edited;
        EXPECT_EQ(e.edited, wasEdited) << e.id;
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// An edited course whose run no longer holds is proved again; the time limit
// that proof gives goes into its stream, and nothing else in it changes.
TEST_F(EditedCampaignToolTest, ProvesAnEditedCourseAgainAndStoresItsNewLimit) {
    // The tool replays every stored run of the campaign: minutes under the
    // sanitizers, which the other tests here already cover.
    if (kSanitized) GTEST_SKIP() << "replays the whole campaign";
    std::string error;
    // An edited course with a time limit of its own (tier 3 and up).
    const CampaignEntry* edited = nullptr;
    for (const CampaignEntry& e : table)
        if (e.edited && !e.fight && e.duration < CourseModel::MAX_DURATION) edited = &e;
    if (!edited) GTEST_SKIP() << "no edited course has a time limit";
    const std::string packed = Read(out / edited->file);

    // The course as if painted without a limit, its run gone.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
    auto stream = UnpackCourseBytes(bytes, CourseLimits::MAX_STREAM_BYTES, error);
    ASSERT_TRUE(stream) << error;
    auto course = ReadCourseStream(*stream).value;
    ASSERT_TRUE(course);
    course->duration = CourseModel::MAX_DURATION;
    std::vector<uint8_t> open = PackCourseBytes(WriteCourseStream(*course));
    std::ofstream(out / edited->file, std::ios::binary)
        .write(reinterpret_cast<const char*>(open.data()),
               static_cast<std::streamsize>(open.size()));
    fs::remove(out / CampaignRunFile(*edited, 1));

    ASSERT_TRUE(RunCampaign("")) << Read(dir.File("log.txt"));
    EXPECT_TRUE(fs::exists(out / CampaignRunFile(*edited, 1)));
    // The proof gives the shipped limit back, so the stream is the shipped one.
    EXPECT_EQ(Read(out / edited->file), packed) << edited->id << "'s stream is not its proved one";
    EXPECT_EQ(Read(out / kCampaignTable), Read(shipped / kCampaignTable));
}

}  // namespace
}  // namespace dg
