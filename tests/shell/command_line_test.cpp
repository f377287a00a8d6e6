/*
 * Checks the command line of the game at two levels. The parser is called directly with lists of
 * arguments, and the tests look at its return value, the options it filled in and the message it
 * gave. The built program is also run headless through a shell, where its state dumps come back
 * over a pipe and its errors through a file. Tests of the program use folders under a temporary
 * directory, so that saves from one run do not change the next.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "support/temp_dir.h"

namespace dg {
namespace {

TEST(CommandLineTest, DevelopmentSwitchesAreOffUnlessGiven) {
    GameOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({}, o, error));
    // One switch that is on by default fails this, and one that stays off after the second parse
    // fails its counterpart below.
    EXPECT_FALSE(o.clearSave || o.autoComplete || o.noSaveOnExit || o.headless);
    ASSERT_TRUE(
        ParseCommandLine({"--headless", "--clear-save", "--auto-complete", "--no-save-on-exit",
                          "--frames", "12", "--dump-at", "0,5,11", "--size", "1080x1920"},
                         o, error));
    EXPECT_TRUE(o.clearSave && o.autoComplete && o.noSaveOnExit && o.headless);
    EXPECT_EQ(o.frames, 12);
    EXPECT_EQ(o.dumpFrames, (std::set<int>{0, 5, 11}));
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
}

TEST(CommandLineTest, BadOptionsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // "0x10" is no hexadecimal number here but a width of 0 and a height of 10. "99999999999" does
    // not fit in 32 bits. An empty --trace path and a --trace with no value after it are separate
    // mistakes with separate messages.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "-1"}, "whole number"},
        {{"--frames", "12abc"}, "whole number"},
        {{"--size", "0x10"}, "WIDTHxHEIGHT"},
        {{"--size", "big"}, "WIDTHxHEIGHT"},
        {{"--dump-at", "1,,2"}, "separated by commas"},
        {{"--seed", "99999999999"}, "--seed"},
        {{"--trace", "t.txt"}, "--trace writes the ticks of a --replay RUN"},
        {{"--headless", "--replay", "a.run", "--course", "a.course", "--trace", ""}, "empty path"},
        {{"--headless", "--replay", "a.run", "--course", "a.course", "--trace"}, "needs a value"},
    };
    // The failure text uses args[0], so each case needs at least one argument.
    for (const Case& c : cases) {
        GameOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// Nothing creates the files named here, so parsing must succeed without them.
TEST(CommandLineTest, ATraceGoesWithAReplay) {
    GameOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(
        {"--headless", "--replay", "a.run", "--course", "a.course", "--trace", "out.trace"}, o,
        error))
        << error;
    EXPECT_EQ(o.tracePath, "out.trace");
    EXPECT_EQ(o.replayPath, "a.run");
}

// The real binary, headless, in a fresh directory of its own.
class HeadlessRunner : public ::testing::Test {
  protected:
    struct Result {
        // The raw wait status from pclose, not an exit code: an exit with 2 shows up as 512 on
        // Linux. Compare it with 0 only.
        int status = -1;
        std::string out;  // the state dumps
        std::string err;  // warnings and errors
    };
    Result Run(const std::string& args) {
        std::string errFile = dir.File("err.txt");
        // popen hands back standard output alone, so errors take the way through a file, which
        // also keeps them out of the dumps.
        std::string cmd =
            std::string(DRIFTGRID_BINARY_DIR) + "/driftgrid " + args + " 2>'" + errFile + "'";
        Result r;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
        std::array<char, 4096> buf;
        while (size_t n = fread(buf.data(), 1, buf.size(), pipe.get())) r.out.append(buf.data(), n);
        // pclose waits for the program and gives its status, which the deleter would throw away.
        // release() comes first so that the pipe is closed once. Only then is the error file
        // complete and ready to read.
        r.status = pclose(pipe.release());
        std::ifstream err(errFile);
        r.err.assign(std::istreambuf_iterator<char>(err), {});
        return r;
    }
    testing::TempDir dir;
};

// Two first runs, each on an empty data directory of its own: a later run
// would see the save the first one left and log differently.
TEST_F(HeadlessRunner, SameInputsGiveTheSameOutput) {
    // Starts with a space because it is appended right after a closing quote. Frame 89 is the last
    // of 90.
    const std::string args = " --frames 90 --dump-at 0,45,89";
    Result a = Run("--headless --data-dir '" + dir.File("first") + "'" + args);
    Result b = Run("--headless --data-dir '" + dir.File("second") + "'" + args);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // One line for each of the three dumps; this also keeps the comparison below from passing on
    // two empty outputs.
    EXPECT_EQ(std::count(a.out.begin(), a.out.end(), '\n'), 3) << a.out;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("\"screen\":\"MainMenuScreen\""), std::string::npos) << a.out;
}

TEST_F(HeadlessRunner, BadArgumentsAndScriptsExitNonZero) {
    Result r = Run("--headless --nope");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("unknown option"), std::string::npos) << r.err;
    r = Run("--headless --data-dir '" + dir.File("data") + "' --script '" +
            dir.File("no_such_script.txt") + "'");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot read input script"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

TEST(CommandLineTest, ACourseLinkNamesTheCourseToOpen) {
    GameOptions o;
    std::string error;
    // The last character is the check digit: "00014" is course 1 with check digit 4.
    ASSERT_TRUE(ParseCommandLine({"driftgrid://course/00014"}, o, error)) << error;
    EXPECT_EQ(o.courseLinkId, 1);
    GameOptions slash;
    ASSERT_TRUE(ParseCommandLine({"--headless", "driftgrid://course/0007w/"}, slash, error));
    EXPECT_EQ(slash.courseLinkId, 7);
    // -1 stands for no link given.
    EXPECT_EQ(GameOptions().courseLinkId, -1);
    // Anything else that starts like a link is refused, never opened as some other course.
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // An upper-case scheme still counts as an attempt at a link, while "course/00014" without a
    // scheme falls through to the unknown options. Two links are refused even though each could be
    // opened alone.
    const Case cases[] = {
        {{"driftgrid://course/00015"}, "not a course link"},  // the check digit is wrong
        {{"driftgrid://course/"}, "not a course link"},
        {{"driftgrid://course/0001-4"}, "not a course link"},
        {{"driftgrid://course/00014/extra"}, "not a course link"},
        {{"driftgrid://player/00014"}, "not a course link"},
        {{"DRIFTGRID:course/00014"}, "not a course link"},
        {{"driftgrid://course/" + std::string(40, '0')}, "not a course link"},
        {{std::string("driftgrid://course/00014"), "driftgrid://course/0007W"}, "one course link"},
        {{"driftgrid://course/00014", "--view", "x.bin"}, "takes no --view"},
        {{std::string("driftgrid://course/00014"), "--moderate"}, "takes no"},
        {{"course/00014"}, "unknown option"},
    };
    for (const Case& c : cases) {
        GameOptions bad;
        std::string message;
        EXPECT_FALSE(ParseCommandLine(c.args, bad, message)) << c.args[0];
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace dg
