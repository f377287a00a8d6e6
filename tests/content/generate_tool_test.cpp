// driftgrid-course generate and campaign as scripts use them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the built driftgrid-course through the shell and judges it by what a script sees: the exit
// code, the printed text and the files left behind. Run sends the tool's output to out.txt in the
// test's folder, and Read fetches that or a written course. Each Run overwrites out.txt, so its
// text has to be read before the next one. The codes expected here are 0 for success, 2 for bad
// arguments, 3 for a design that cannot be read and 4 for an output that cannot be written.
class GenerateToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tool = fs::path(DRIFTGRID_BINARY_DIR) / "tools/course_tool/driftgrid-course";
        if (!fs::exists(tool)) GTEST_SKIP() << "driftgrid-course is not built";
    }
    // The arguments go to the shell unquoted, so spaces split them. Input comes from /dev/null, so
    // a tool that reads it meets the end at once instead of waiting. A command that did not exit
    // normally gives -1, which equals no expected code.
    int Run(const std::string& args) {
        std::string command =
            tool.string() + " " + args + " >" + dir.File("out.txt") + " 2>&1 </dev/null";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that is not there reads as an empty string, so two missing files would compare equal;
    // assert the exit code of the run that writes a file before comparing it.
    std::string Read(const std::string& name) {
        std::ifstream in(dir.File(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path tool;
    dg::testing::TempDir dir;
};

TEST_F(GenerateToolTest, WritesAValidCourseAndSaysWhatItMeasured) {
    ASSERT_EQ(Run("generate --seed 5 --tier 6 -o " + dir.File("a.course")), 0) << Read("out.txt");
    EXPECT_NE(Read("out.txt").find("difficulty: "), std::string::npos) << Read("out.txt");
    ASSERT_EQ(Run("validate " + dir.File("a.course")), 0) << Read("out.txt");
    EXPECT_EQ(Read("out.txt"), "valid\n");  // nothing the game would lose
    // The same seed and tier in another order, with the form named outright, must give the same
    // bytes: generation depends on nothing else, and bytes are the default form for a .course
    // name.
    ASSERT_EQ(Run("generate --tier 6 --seed 5 --to bytes -o " + dir.File("b.course")), 0);
    EXPECT_EQ(Read("a.course"), Read("b.course"));
    ASSERT_EQ(Run("generate --seed 5 --tier 6 --fight -o " + dir.File("f.json")), 0);
    EXPECT_EQ(Read("f.json").front(), '{');
    ASSERT_EQ(Run("info " + dir.File("f.json")), 0);
    EXPECT_NE(Read("out.txt").find("fight: yes"), std::string::npos);
}

TEST_F(GenerateToolTest, RefusesBadArgumentsWithTheUsageCode) {
    // Seeds must fit 32 unsigned bits: 4294967296 is 2^32, one past the largest.
    const char* cases[] = {
        "generate",                    // neither seed nor tier
        "generate --seed 1",           // no tier
        "generate --tier 3",           // no seed
        "generate --seed 1 --tier 0",  // tiers are 1 to 10
        "generate --seed 1 --tier 11",
        "generate --seed -1 --tier 3",
        "generate --seed 4294967296 --tier 3",
        "generate --seed 12abc --tier 3",
        "generate --seed 1 --tier 3 --attempt x",
        "generate --seed 1 --tier 3 --to xml",
        "generate --seed 1 --tier 3 --colour red",  // no such option
        "generate --seed 1 --tier 3 extra",         // no plain words
        "generate --seed",                          // an option without its value
        "campaign",                                 // no folder
        "campaign a b",
        "campaign DIR --seed x",
        "campaign DIR --retry 999",  // no such course
    };
    for (const char* args : cases) {
        std::string line = args;
        size_t at = line.find("DIR");
        // DIR stands for a folder inside the test's own, whose path is known only at run time;
        // rows without the word run as written.
        if (at != std::string::npos) line.replace(at, 3, dir.File("campaign"));
        EXPECT_EQ(Run(line), 2) << args << ": " << Read("out.txt");
    }
    // Arguments are judged before the campaign folder is made, so a refused call leaves none.
    EXPECT_FALSE(fs::exists(dir.File("campaign")));
}

TEST_F(GenerateToolTest, AnOutputThatCannotBeWrittenIsAWriteFailure) {
    EXPECT_EQ(Run("generate --seed 1 --tier 2 -o " + dir.File("no/such/folder/a.course")), 4);
}

}  // namespace

TEST_F(GenerateToolTest, DesignWritesACourseAndABadDesignSaysWhereItIsWrong) {
    {
        // The inner block closes the stream, which puts the text on disk before the tool opens it.
        std::ofstream out(dir.File("good.design"));
        out << "name: Ferry\nidea: ride the platform\ntier: 4\npiece: platform crossing at 0.5\n";
    }
    ASSERT_EQ(Run("design " + dir.File("good.design") + " --seed 3 -o " + dir.File("a.course")), 0)
        << Read("out.txt");
    EXPECT_NE(Read("out.txt").find("pieces: platform crossing;"), std::string::npos)
        << Read("out.txt");
    ASSERT_EQ(Run("validate " + dir.File("a.course")), 0) << Read("out.txt");
    {
        std::ofstream out(dir.File("bad.design"));
        out << "name: Ferry\nidea: ride\npiece: flying carpet\n";
    }
    // The unknown piece is on the third line, which the message must name, and no output file may
    // appear.
    EXPECT_EQ(Run("design " + dir.File("bad.design") + " --seed 3 -o " + dir.File("b.course")), 3);
    EXPECT_NE(Read("out.txt").find("bad.design:3: unknown piece 'flying carpet'"),
              std::string::npos)
        << Read("out.txt");
    EXPECT_FALSE(fs::exists(dir.File("b.course")));
    // A design file that does not exist gives the same code as one that does not parse.
    EXPECT_EQ(Run("design " + dir.File("missing.design") + " --seed 3 -o " + dir.File("c.course")),
              3);
    // This design is good, but without a seed the call itself is wrong, hence 2 and not 3.
    EXPECT_EQ(Run("design " + dir.File("good.design") + " -o " + dir.File("c.course")), 2);
}
