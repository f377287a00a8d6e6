// Each test runs with HOME, TMPDIR and the data directory in a fresh
// directory of its own (tests/support/hermetic.cpp), so that nothing a test
// or a program it starts writes by default reaches the user's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// HOME of the test that ran last, whichever of the two below it was.
std::string g_lastHome;

void ExpectAFreshPrivateEnvironment() {
    const std::string home = Env("HOME");
    ASSERT_FALSE(home.empty());
    ASSERT_TRUE(fs::is_directory(home));
    EXPECT_TRUE(fs::is_empty(home)) << "left from an earlier test: " << home;
    EXPECT_TRUE(fs::is_empty(Env("TMPDIR")));
    EXPECT_EQ(fs::path(Env("TMPDIR")).parent_path(), fs::path(home).parent_path());
    EXPECT_EQ(Env("XDG_DATA_HOME").rfind(home + "/", 0), 0u) << Env("XDG_DATA_HOME");
    EXPECT_EQ(Env("DRIFTGRID_DATA_DIR"), "");
    EXPECT_EQ(Paths::DataDir().rfind(home + "/", 0), 0u) << Paths::DataDir();
    if (!g_lastHome.empty()) {
        EXPECT_NE(g_lastHome, home);
        EXPECT_FALSE(fs::exists(g_lastHome)) << "not removed after its test";
    }
    g_lastHome = home;
    // Leave something behind for the next test to not find.
    std::ofstream(Paths::DataDir() + "/left.txt") << "x";
    std::ofstream(Env("TMPDIR") + "/left.txt") << "x";
}

TEST(PrivateEnvironment, OneTestGetsAFreshHomeTmpAndDataDirectory) {
    ExpectAFreshPrivateEnvironment();
}

TEST(PrivateEnvironment, TheNextOneGetsAnotherAndTheFirstIsGone) {
    ExpectAFreshPrivateEnvironment();
}

}  // namespace
}  // namespace dg
