// driftgrid-course difficulty and difficulty-report as scripts/difficulty.sh
// uses them: the same arguments print the same table, and the report reads
// the jumps and the tight runs out of one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/checked_file.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

const std::string kCampaign = std::string(DRIFTGRID_SOURCE_DIR) + "/content/story";

// Runs the built tool as a child process, so the tests see what a script sees. Each call of Tool
// overwrites `out` and `err`; copy what a later check needs.
class DifficultyCommandTest : public ::testing::Test {
  protected:
    // The exit code; standard output is in `out`, standard error in `err`.
    int Tool(const std::string& args) {
        const std::string tool =
            std::string(DRIFTGRID_BINARY_DIR) + "/tools/course_tool/driftgrid-course";
        // The shell splits `args`, so one string can carry several arguments.
        const std::string command =
            tool + " " + args + " >" + dir.File("out.txt") + " 2>" + dir.File("err.txt");
        const int status = std::system(command.c_str());
        out = ReadFile(dir.File("out.txt"));
        err = ReadFile(dir.File("err.txt"));
        // system() returns a wait status, not the exit code. A child that did not exit normally
        // gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Table(const std::string& lines) {
        const std::string path = dir.File("table.tsv");
        std::string error;
        EXPECT_TRUE(WriteWholeFile(
            path,
            "id\tname\tnumber\tdistance\tfight\tpieces\ttries\twins\twin_rate\tslack\t"
            "clearance\tvalue\tstep\trun_clearance\trun_slack\ttight_runs\twins_by_driver\n" +
                lines,
            error))
            << error;
        return path;
    }

    TempDir dir;
    std::string out, err;
};

TEST_F(DifficultyCommandTest, TheSameArgumentsPrintTheSameTable) {
    ASSERT_EQ(Tool("difficulty " + kCampaign + " --only 097 --tries 3 --seed 4"), 0) << err;
    const std::string first = out;
    // The leading line break ties the match to the start of a row. It ends after the number of
    // tries, since the wins and what follows are measured.
    EXPECT_NE(first.find("\n097\tBroken Tide Pool\t2\t1\t0\t4\t3\t"), std::string::npos) << first;
    ASSERT_EQ(Tool("difficulty " + kCampaign + " --only 097 --tries 3 --seed 4"), 0) << err;
    EXPECT_EQ(out, first);
    // The report reads what the measurement prints.
    std::string error;
    ASSERT_TRUE(WriteWholeFile(dir.File("measured.tsv"), first, error)) << error;
    EXPECT_EQ(Tool("difficulty-report " + dir.File("measured.tsv")), 0) << err;
    EXPECT_NE(out.find("| 097 | Broken Tide Pool | 2 | 1 |  | 4 | "), std::string::npos) << out;
}

TEST_F(DifficultyCommandTest, RefusesWhatItCannotMeasure) {
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    // Code 2 answers arguments the tool does not accept, code 3 input it cannot find or read. The
    // temporary folder exists but holds no courses.tsv, so the message names that file.
    const Case cases[] = {
        {"difficulty", 2, "needs the campaign folder"},
        {"difficulty " + kCampaign + " --tries 0", 2, "--tries"},
        {"difficulty " + kCampaign + " --only nothing-such", 3, "no course 'nothing-such'"},
        {"difficulty " + dir.path().string(), 3, "courses.tsv"},
        {"difficulty-report " + dir.File("missing.tsv"), 3, "missing.tsv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tool(c.args), c.code) << c.args << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
    }
}

TEST_F(DifficultyCommandTest, ReportsJumpsAndTightRuns) {
    // By pieces, courses 001, 002, 003 and 065 rank 2, 3, 4, 1, and by value 1, 2, 4, 3. The
    // squared differences add up to 6, so the rank correlation is 1 - 6 * 6 / (4 * 15) = 0.4.
    // Course 065 has number 0 and stays out of the numbered courses.
    const std::string table = Table(
        "003\tName\t3\t2\t0\t30\t10\t2\t0.200\t0.300\t0.500\t0.800\t9\t0.914\t0.050\truns/"
        "003.run\t1/0/"
        "0/1/0\n"
        "001\tName\t1\t0\t0\t10\t10\t10\t1.000\t-\t1.500\t0.000\t1\t1.500\t-\t-\t2/2/2/2/2\n"
        "002\tName\t2\t1\t0\t20\t10\t9\t0.900\t0.450\t1.500\t0.100\t2\t1.500\t0.460\t-\t2/2/1/2/2\n"
        "065\tName\t0\t3\t1\t5\t10\t5\t0.500\t-\t0.500\t0.400\t5\t-0.500\t-\truns/065.2.run\t1/1/1/"
        "1/"
        "1\n");
    ASSERT_EQ(Tool("difficulty-report " + table + " -o " + dir.File("page.md")), 0) << err;
    const std::string page = ReadFile(dir.File("page.md"));
    // Difficulty rises with the number; 2 to 3 jumps seven steps.
    EXPECT_NE(page.find("course number: 1.000 (3 numbered courses)"), std::string::npos) << page;
    // The boss, the easiest by its pieces, plays the second hardest.
    EXPECT_NE(page.find("from its pieces: 0.400"), std::string::npos) << page;
    // Courses 1 and 2 lie one step apart, which does not count as a jump.
    EXPECT_NE(page.find("more than one step apart: 1\n  - 2 (002, step 2) to 3 (003, step 9): +7"),
              std::string::npos)
        << page;
    // Courses 003 and 065 are the two rows with a path under tight_runs. In the check after this
    // one, the first driver's wins add up to 1 + 2 + 2 + 1 = 6 of 8, the second's to 0 + 2 + 2 + 1
    // = 5 of 8.
    EXPECT_NE(page.find("time slack: 2\n  - 003: runs/003.run"), std::string::npos) << page;
    // Ten tries a course: two for each of the five drivers.
    EXPECT_NE(page.find("over the campaign: steady 6/8 (75 %), shaky 5/8 (62 %),"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("  - 065: runs/065.2.run"), std::string::npos) << page;
    // Story order: by distance, whatever the order of the lines.
    EXPECT_LT(page.find("| 001 |"), page.find("| 002 |"));
    EXPECT_LT(page.find("| 003 |"), page.find("| 065 |"));
}

// Each table breaks one thing, and the message must say which line or column is wrong.
TEST_F(DifficultyCommandTest, ABrokenTableIsNamed) {
    EXPECT_EQ(Tool("difficulty-report " + Table("001\tName\t1\t0\n")), 3);
    EXPECT_NE(err.find("line 2 has 4 cells"), std::string::npos) << err;
    EXPECT_EQ(Tool("difficulty-report " +
                   Table("001\tName\tone\t0\t0\t1\t1\t1\t1\t-\t1\t0\t1\t1\t-\t-\t1/0/0/0/0\n")),
              3);
    EXPECT_NE(err.find("number is not a whole number"), std::string::npos) << err;
    EXPECT_EQ(Tool("difficulty-report " +
                   Table("001\tName\t1\t0\t0\t1\t1\t1\t1\t-\t1\tmany\t1\t1\t-\t-\t1/0/0/0/0\n")),
              3);
    EXPECT_NE(err.find("value is not a number"), std::string::npos) << err;
    EXPECT_EQ(Tool("difficulty-report " +
                   Table("001\tName\t1\t0\t0\t1\t1\t1\t1\t-\t1\t0\t1\t1\t-\t-\t1/0\n")),
              3);
    EXPECT_NE(err.find("wins_by_driver does not hold 5"), std::string::npos) << err;
    const std::string empty = dir.File("empty.tsv");
    std::string error;
    ASSERT_TRUE(WriteWholeFile(empty, "", error));
    EXPECT_EQ(Tool("difficulty-report " + empty), 3);
    EXPECT_NE(err.find("empty"), std::string::npos) << err;
}

}  // namespace
}  // namespace dg::testing
