#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

namespace dg {
namespace {

TEST(CommandLineTest, DevelopmentSwitchesAreOffUnlessGiven) {
    GameOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({}, o, error));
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
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},      {{"--frames"}, "needs a value"},
        {{"--frames", "-1"}, "whole number"},           {{"--frames", "12abc"}, "whole number"},
        {{"--size", "0x10"}, "WIDTHxHEIGHT"},           {{"--size", "big"}, "WIDTHxHEIGHT"},
        {{"--dump-at", "1,,2"}, "separated by commas"}, {{"--seed", "99999999999"}, "--seed"},
    };
    for (const Case& c : cases) {
        GameOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// The real binary, headless.
std::string RunGame(const std::string& args, int& status) {
    std::string cmd = std::string(DRIFTGRID_BINARY_DIR) + "/driftgrid " + args + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe.get())) out.append(buf.data(), n);
    status = pclose(pipe.release());
    return out;
}

TEST(HeadlessRunner, SameInputsGiveTheSameOutput) {
    std::string dir = ::testing::TempDir() + "/driftgrid-headless";
    std::string args = "--headless --data-dir " + dir + " --frames 90 --dump-at 0,45,89";
    int s1 = 0, s2 = 0;
    std::string a = RunGame(args, s1);
    std::string b = RunGame(args, s2);
    EXPECT_EQ(s1, 0) << a;
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("\"screen\":\"MainMenuScreen\""), std::string::npos) << a;
}

TEST(HeadlessRunner, BadArgumentsAndScriptsExitNonZero) {
    int status = 0;
    std::string out = RunGame("--headless --nope", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("unknown option"), std::string::npos);
    out = RunGame("--headless --script /nonexistent/script.txt", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("cannot read input script"), std::string::npos);
}

}  // namespace
}  // namespace dg
