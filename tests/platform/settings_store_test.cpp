#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/log.h"
#include "support/without_file_overrides.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// How a store came up, and what it said: setting a file aside is an error,
// running on memory a warning, a store that opened says nothing.
enum class Outcome { Opened, SetAside, InMemory };
// The counts are exact, so the capture has to be created after the setup and just before the store
// under test; messages from anything else would be counted too.
void ExpectOpened(const SettingsStore& s, const LogCapture& log, Outcome outcome) {
    EXPECT_EQ(s.recovered(), outcome == Outcome::SetAside);
    EXPECT_EQ(s.inMemory(), outcome == Outcome::InMemory);
    EXPECT_EQ(log.Count(LogLevel::Error), outcome == Outcome::SetAside ? 1 : 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), outcome == Outcome::InMemory ? 1 : 0);
}

class SettingsStoreFile : public ::testing::Test {
  protected:
    SettingsStoreFile() {
        // mkdtemp writes the chosen name over the X characters, so it needs a string it may
        // change, and the result is read back from that string.
        std::string pattern =
            (fs::path(::testing::TempDir()) / "driftgrid-settings-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : "";
        path = (dir / "settings.db").string();
    }
    ~SettingsStoreFile() override {
        std::error_code ec;
        // Tests take permissions away, and one that stops early may not give them back. They are
        // restored first so that the removal can work, and the error codes keep this destructor
        // from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& entry : fs::directory_iterator(dir, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // A store holding `rows` string entries, closed again.
    void MakeStore(int rows) {
        SettingsStore s(path);
        // Row i holds 200 copies of one letter, so key3 is 200 times 'd'. A hundred rows make
        // about 20 KB, enough for the file to span several pages that a test can damage.
        for (int i = 0; i < rows; ++i)
            s.SetString("key" + std::to_string(i),
                        std::string(200, static_cast<char>('a' + i % 26)));
        s.SetInt("FIRST_CINEMATIC", 1);
    }

    // Every file in the directory except the store's own, by name.
    std::vector<std::string> Others() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            if (name != "settings.db") names.push_back(name);
        }
        // Directory iteration has no fixed order, so the names are sorted to give a list that can
        // be compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::string path;
};

TEST(SettingsStoreMemory, IntegersStringsKeysAndDeletion) {
    SettingsStore s(":memory:");
    EXPECT_FALSE(s.HasKey("FIRST_CINEMATIC"));
    EXPECT_EQ(s.GetInt("FIRST_CINEMATIC", 7), 7);
    s.SetInt("FIRST_CINEMATIC", 1);
    // The explicit length keeps the null byte in the middle; a C string would end after "a".
    s.SetString("test_progress", std::string("a\0b", 3));
    EXPECT_EQ(s.GetInt("FIRST_CINEMATIC"), 1);
    EXPECT_EQ(s.GetString("test_progress"), std::string("a\0b", 3));
    // A key holds one value: the type it was last written with.
    EXPECT_EQ(s.GetString("FIRST_CINEMATIC", "none"), "none");
    s.SetString("FIRST_CINEMATIC", "x");
    EXPECT_EQ(s.GetInt("FIRST_CINEMATIC", -1), -1);
    EXPECT_TRUE(s.DeleteKey("FIRST_CINEMATIC"));
    EXPECT_FALSE(s.HasKey("FIRST_CINEMATIC"));
    EXPECT_TRUE(s.DeleteAll());
    EXPECT_FALSE(s.HasKey("test_progress"));
}

TEST(SettingsStoreMemory, KeysAreData) {
    SettingsStore s(":memory:");
    // Pasted into an SQL statement, this key would end the quoted value and drop the table. Bound
    // as a value it is just a name, and the second key shows that the table is still there.
    const std::string hostile = "x'); DROP TABLE settings; --";
    s.SetInt(hostile, 3);
    s.SetInt("other", 4);
    EXPECT_EQ(s.GetInt(hostile), 3);
    EXPECT_EQ(s.GetInt("other"), 4);
}

TEST_F(SettingsStoreFile, AWriteSurvivesTheProcessBeingKilled) {
    // An SQLite connection must not be carried across a fork, so the child opens its own store and
    // the parent opens one only after the child has ended.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore s(path);
        s.SetInt("NO_AUDIO_FLAG", 1);
        s.SetString("test_progress", "AAEAAAD/////AQAAAAAAAAA=");
        raise(SIGKILL);  // no destructor, no close
        // Reached only if the signal did not end the child; it keeps the child from running on
        // into the rest of the test program.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // If the child had exited in the normal way, the values below would prove nothing about a
    // sudden death.
    ASSERT_TRUE(WIFSIGNALED(status));
    SettingsStore s(path);
    EXPECT_FALSE(s.recovered());
    EXPECT_EQ(s.GetInt("NO_AUDIO_FLAG"), 1);
    EXPECT_EQ(s.GetString("test_progress"), "AAEAAAD/////AQAAAAAAAAA=");
}

// Only what SQLite itself calls no database or damaged is set aside; the
// damaged bytes are kept as they were, with their journal, and a fresh store
// takes their place.
TEST_F(SettingsStoreFile, ADamagedFileIsKeptAsideAndReplacedOnce) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& p) {
             WriteAll(p, "this is not a settings store, just some bytes that were there before");
         }},
        {"truncated", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"pages overwritten",
         [](const std::string& p) {
             std::string bytes = ReadAll(p);
             // Starts past the first 4096 bytes, which hold the SQLite header, so the file still
             // looks like a database and the damage shows only in the content behind it. At most
             // bytes 4096 to 12287 are overwritten.
             for (size_t i = 4096; i < bytes.size() && i < 3 * 4096; ++i)
                 bytes[i] = static_cast<char>(i * 7);
             WriteAll(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves a .corrupt file and its journal behind; they would blur what
        // this case produces.
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        MakeStore(100);
        c.damage(path);
        // A zeroed header: SQLite takes it for no hot journal and leaves it.
        const std::string journal("\0the damaged store's journal", 27);
        WriteAll(path + "-journal", journal);
        // Read after the damage, since the copy set aside has to match the damaged bytes and not
        // the healthy ones.
        std::string damaged = ReadAll(path);
        LogCapture log;
        SettingsStore s(path);
        ExpectOpened(s, log, Outcome::SetAside);
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
        // binary files.
        EXPECT_TRUE(ReadAll(path + ".corrupt") == damaged) << "the damaged bytes changed";
        EXPECT_TRUE(ReadAll(path + ".corrupt-journal") == journal) << "its journal was not kept";
        EXPECT_FALSE(fs::exists(path + "-journal"));
        EXPECT_FALSE(s.HasKey("FIRST_CINEMATIC"));
        EXPECT_TRUE(s.SetInt("FIRST_CINEMATIC", 1));
        // The replacement is a valid store, so a second opening finds the new value and sets
        // nothing aside again.
        SettingsStore again(path);
        EXPECT_EQ(again.GetInt("FIRST_CINEMATIC"), 1);
        EXPECT_FALSE(again.recovered());
    }
}

// Another process in the middle of a write holds the store; the game waits
// for it instead of taking the store for damaged, and its journal is left
// for it to finish with.
TEST_F(SettingsStoreFile, AStoreHeldByAnotherWriterIsWaitedFor) {
    for (int holdMs : {1000, 3000}) {
        SCOPED_TRACE(holdMs);
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        MakeStore(10);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        // BEGIN EXCLUSIVE takes the lock at once, and the insert makes SQLite write its rollback
        // journal. Both stay until the commit, so the store below opens in the middle of a write.
        ASSERT_EQ(
            sqlite3_exec(other,
                         "BEGIN EXCLUSIVE; INSERT OR REPLACE INTO settings(key, type, ivalue) "
                         "VALUES('END_CINEMATIC', 1, 1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        ASSERT_TRUE(fs::exists(path + "-journal"));
        bool journalSeen = false;
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            // Looked up just before the commit: if opening the store had cleared the journal away,
            // it would be missing by now.
            journalSeen = fs::exists(path + "-journal");
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
        LogCapture log;
        {
            SettingsStore s(path);
            // Joining makes the thread's write to journalSeen visible here without a race, and it
            // ensures that the commit is done before END_CINEMATIC is read.
            writer.join();
            EXPECT_TRUE(journalSeen);
            ExpectOpened(s, log, Outcome::Opened);
            EXPECT_EQ(s.GetInt("FIRST_CINEMATIC"), 1);
            EXPECT_EQ(s.GetString("key3"), std::string(200, 'd'));
            EXPECT_EQ(s.GetInt("END_CINEMATIC"), 1);  // the other writer's commit
        }
        sqlite3_close(other);
        // Both connections are closed by now, so neither a journal nor a .corrupt file may remain.
        EXPECT_EQ(Others(), std::vector<std::string>{});
    }
}

// A store the game cannot open is left exactly as it is; the session runs on
// memory with one warning.
TEST_F(SettingsStoreFile, AStoreThatCannotBeOpenedIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> block;
    };
    const Case cases[] = {
        {"no permission", [](const std::string& p) { chmod(p.c_str(), 0); }},
        {"a directory in its place",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
             WriteAll(p + "/inside", "kept");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path);
        MakeStore(10);
        std::string before = ReadAll(path);
        c.block(path);
        // Root reads through file modes: the store is opened where they apply.
        EXPECT_TRUE(testing::RunWithoutFileOverrides([&] {
            LogCapture log;
            {
                SettingsStore s(path);
                ExpectOpened(s, log, Outcome::InMemory);
                EXPECT_TRUE(s.SetInt("NO_AUDIO_FLAG", 1));
                EXPECT_EQ(s.GetInt("NO_AUDIO_FLAG"), 1);
            }
            EXPECT_EQ(Others(), std::vector<std::string>{});
        }));
        if (fs::is_directory(path)) {
            EXPECT_EQ(ReadAll(path + "/inside"), "kept");
            fs::remove_all(path);
        } else {
            chmod(path.c_str(), 0600);
            EXPECT_TRUE(ReadAll(path) == before) << "the store's bytes changed";
        }
    }
}

// A store that can be read but not written still shows what was saved.
TEST_F(SettingsStoreFile, AReadOnlyStoreIsReadIntoMemory) {
    MakeStore(10);
    std::string before = ReadAll(path);
    chmod(path.c_str(), 0400);
    // Root writes through file modes: the store is opened where they apply.
    EXPECT_TRUE(testing::RunWithoutFileOverrides([&] {
        LogCapture log;
        SettingsStore s(path);
        ExpectOpened(s, log, Outcome::InMemory);
        EXPECT_EQ(s.GetInt("FIRST_CINEMATIC"), 1);
        EXPECT_TRUE(s.SetInt("FIRST_CINEMATIC", 0));
        EXPECT_EQ(s.GetInt("FIRST_CINEMATIC"), 0);
    }));
    EXPECT_TRUE(ReadAll(path) == before) << "the store's bytes changed";
}

// Another program's database given as the store gets no table of the game's.
TEST_F(SettingsStoreFile, ADatabaseOfAnotherProgramIsLeftAlone) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES('a')",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    const std::string before = ReadAll(path);
    LogCapture log;
    {
        SettingsStore s(path);
        ExpectOpened(s, log, Outcome::InMemory);
        EXPECT_NE(log.lines().at(0).text.find("tables of another program"), std::string::npos);
        EXPECT_TRUE(s.SetInt("NO_AUDIO_FLAG", 1));
        EXPECT_EQ(s.GetInt("NO_AUDIO_FLAG"), 1);
    }
    EXPECT_TRUE(ReadAll(path) == before) << "the other program's file changed";
}

// One game owns a store; a second one (another process, through a link as
// well) says so and writes nothing of its own to it.
TEST_F(SettingsStoreFile, ASecondOwnerRunsOnACopyInMemory) {
    MakeStore(3);
    fs::create_symlink(path, dir / "link.db");
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t owner = fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        SettingsStore s(path);
        char c = s.inMemory() ? 'm' : 'o';
        if (write(ready[1], &c, 1) != 1) _exit(1);
        if (read(done[0], &c, 1) != 1) _exit(1);
        s.SetInt("END_CINEMATIC", 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'o');
    for (const std::string& name : {path, (dir / "link.db").string()}) {
        SCOPED_TRACE(name);
        LogCapture log;
        SettingsStore second(name);
        ExpectOpened(second, log, Outcome::InMemory);
        EXPECT_TRUE(second.heldElsewhere());
        EXPECT_NE(log.lines().at(0).text.find("in use by another Driftgrid"), std::string::npos);
        EXPECT_EQ(second.GetInt("FIRST_CINEMATIC"), 1);  // what the owner has saved
        EXPECT_TRUE(second.SetInt("FIRST_CINEMATIC", 0));
    }
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    waitpid(owner, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    // The owner is gone: the next game owns the store and sees only its writes.
    LogCapture log;
    SettingsStore next(path);
    ExpectOpened(next, log, Outcome::Opened);
    EXPECT_EQ(next.GetInt("FIRST_CINEMATIC"), 1);
    EXPECT_EQ(next.GetInt("END_CINEMATIC"), 1);
}

TEST_F(SettingsStoreFile, ValuesPersistAcrossReopen) {
    {
        // The inner scope closes this store first, so the value read below has to come from the
        // file.
        SettingsStore s(path);
        s.SetInt("END_CINEMATIC", 1);
    }
    SettingsStore again(path);
    EXPECT_EQ(again.GetInt("END_CINEMATIC"), 1);
    EXPECT_FALSE(again.recovered());
}

}  // namespace
}  // namespace dg
