// Replacing a file in one step: the reader sees the old file or the new one,
// the file keeps its permissions, a link keeps pointing at it, and a write
// that cannot be done leaves the old file and nothing beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/checked_file.h"
#include "support/temp_dir.h"
#include "support/without_file_overrides.h"

namespace dg::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode leaves the bytes as they are on disk. A path that cannot be opened reads as an empty
// string, so it looks like an empty file.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts what lies directly in the directory without entering folders; a temporary file left
// beside the target shows up as one entry too many.
size_t Entries(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(WriteFileAtomically, ReplacesTheFileAndKeepsItsPermissions) {
    TempDir dir;
    const std::string path = dir.File("course.json");
    std::ofstream(path) << "old";
    ::chmod(path.c_str(), 0600);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "new content", error)) << error;
    EXPECT_EQ(Read(path), "new content");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // st_mode also carries the file type, which the mask removes before the comparison.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Entries(dir.path()), 1u) << "no file left beside it";
}

TEST(WriteFileAtomically, ANewFileIsCreated) {
    TempDir dir;
    std::string error;
    // The length is passed because the string begins with a zero byte, at which a plain C string
    // would end with nothing to write.
    ASSERT_TRUE(WriteFileAtomically(dir.File("new.bin"), std::string("\0\1\2", 3), error));
    EXPECT_EQ(Read(dir.File("new.bin")), std::string("\0\1\2", 3));
}

TEST(WriteFileAtomically, ThroughALinkTheFileItPointsAtIsReplaced) {
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    const std::string target = dir.File("real/course.json");
    std::ofstream(target) << "old";
    fs::create_symlink(target, dir.path() / "link.json");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir.File("link.json"), "new", error)) << error;
    // Had the link's own path been replaced, link.json would now be a regular file and the target
    // would still hold the old text.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.json"));
    EXPECT_EQ(Read(target), "new");
}

TEST(WriteFileAtomically, AWriteThatCannotBeDoneLeavesTheOldFile) {
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    // A missing parent, a directory and a device. /dev/full can be opened and fails only when
    // written to, so the expected reason shows that it is refused for its kind.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.File("no/such/folder/c.json"), "No such file or directory"},
        {dir.File("folder"), "not a regular file"},
        {"/dev/full", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(c.path, "data", error));
        EXPECT_NE(error.find("cannot write " + c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
    // The one entry is folder itself.
    EXPECT_EQ(Entries(dir.path()), 1u);
}

// Renaming over a file needs write permission on the directory only, so mode 0444 would not by
// itself stop a replacement made that way. The refusal is demanded all the same.
TEST(WriteFileAtomically, AWriteProtectedFileStaysAsItIs) {
    TempDir dir;
    const std::string path = dir.File("course.json");
    std::ofstream(path) << "old";
    ::chmod(path.c_str(), 0444);
    // Root writes whatever the permissions say: the write runs where they apply.
    EXPECT_TRUE(RunWithoutFileOverrides([&] {
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(path, "new", error));
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    }));
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries(dir.path()), 1u);
    ::chmod(path.c_str(), 0644);
}

}  // namespace
}  // namespace dg::testing
