// Linked into every test binary: each test runs with HOME, the XDG folders,
// TMPDIR and the game's data directory pointing into a fresh directory of its
// own, removed when the test ends. Whatever a test (or a program it starts)
// writes by default lands there, never in the user's home or a shared /tmp.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

// Points the environment into a fresh directory; puts it back as it was when
// it goes.
class PrivateEnvironment {
  public:
    PrivateEnvironment() {
        namespace fs = std::filesystem;
        fs::path home = _dir.path() / "home";
        fs::path tmp = _dir.path() / "tmp";
        fs::create_directories(home);
        fs::create_directories(tmp);
        Set("HOME", home.string());
        Set("XDG_DATA_HOME", (home / ".local/share").string());
        Set("XDG_CONFIG_HOME", (home / ".config").string());
        Set("XDG_CACHE_HOME", (home / ".cache").string());
        Set("TMPDIR", tmp.string());
        Set("TEST_TMPDIR", tmp.string());  // gtest's TempDir() looks here first
        Set("DRIFTGRID_DATA_DIR", std::nullopt);
        Paths::SetDataDir("");  // found again from the variables above
    }
    ~PrivateEnvironment() {
        Paths::SetDataDir("");
        for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) Apply(it->first, it->second);
    }
    PrivateEnvironment(const PrivateEnvironment&) = delete;
    PrivateEnvironment& operator=(const PrivateEnvironment&) = delete;

  private:
    void Set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        _saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
    }
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    TempDir _dir;  // made under the TMPDIR in force before this one
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

class PrivateEnvironmentPerTest : public ::testing::EmptyTestEventListener {
  public:
    // Suite set-ups run outside any test: they get one for the whole program.
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        _program = std::make_unique<PrivateEnvironment>();
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        _test = std::make_unique<PrivateEnvironment>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { _test.reset(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { _program.reset(); }

  private:
    std::unique_ptr<PrivateEnvironment> _program, _test;
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateEnvironmentPerTest);
    return true;
}();

}  // namespace
}  // namespace dg::testing
