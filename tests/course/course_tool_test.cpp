// Runs the built driftgrid-course the way scripts use it: exit codes and round trips.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Runs the built driftgrid-course, and once the game itself, through the shell and checks exit
// codes, messages and files. SetUp makes a folder for the test, Run and RunOnFullDisk build
// command lines that Status carries out, and P and Read turn a bare name into a path or the file's
// content. Both runners put messages in out.txt, which the next run overwrites, so a test reads it
// right after the run it belongs to. The codes expected are 0 for success, 1 for an invalid
// course, 2 for wrong arguments, 3 for unreadable input and 4 for output that cannot be written.
class CourseToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tool = fs::path(DRIFTGRID_BINARY_DIR) / "tools/course_tool/driftgrid-course";
        // The skip returns from here, so `dir` stays empty and no folder is made.
        if (!fs::exists(tool)) GTEST_SKIP() << "driftgrid-course is not built";
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("course_tool_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too; an empty `dir` means there is nothing to
        // remove.
        if (!dir.empty()) fs::remove_all(dir);
    }
    int Run(const std::string& args) {
        std::string command =
            tool.string() + " " + args + " >" + (dir / "out.txt").string() + " 2>&1";
        return Status(command);
    }
    // The same with the size of any file it writes capped at `kb` KB, as a
    // full disk would stop it (a write past the cap fails, no signal).
    int RunOnFullDisk(const std::string& args, int kb) {
        // The shell's ulimit -f counts blocks of 512 bytes, so 100 KB becomes 200. The ignored
        // signal and the limit both pass on to the tool, which then sees an ordinary failed write.
        // Only the error stream is kept, and out.txt falls under the same cap.
        return Status("trap '' XFSZ; ulimit -f " + std::to_string(kb * 2) + "; " + tool.string() +
                      " " + args + " >/dev/null 2>" + (dir / "out.txt").string());
    }
    int Status(const std::string& command) {
        int status = std::system(command.c_str());
        // The raw status packs the exit code with other bits, so it has to be unpacked; a command
        // that did not exit normally gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Binary mode keeps the bytes as they are for comparing. A missing file reads as empty, so the
    // runs that write files are asserted first.
    std::string Read(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string P(const std::string& name) { return (dir / name).string(); }

    fs::path tool, dir;
};

// Goes from bytes to JSON to base64 and back to bytes, so anything lost in one of the forms shows
// in the last comparison.
TEST_F(CourseToolTest, ConvertsThroughEveryFormBackToTheSameBytes) {
    ASSERT_EQ(Run("new -o " + P("a.bin")), 0);
    EXPECT_EQ(fs::file_size(dir / "a.bin"), 461271u);
    ASSERT_EQ(Run("convert " + P("a.bin") + " -o " + P("a.json")), 0);
    ASSERT_EQ(Run("convert " + P("a.json") + " -o " + P("a.b64")), 0);
    // Base64 turns 3 bytes into 4 characters: 461271 / 3 = 153757 groups, times 4 is 615028, with
    // no padding.
    EXPECT_EQ(Read("a.b64").size(), 615028u + 1);  // with a final newline
    ASSERT_EQ(Run("convert " + P("a.b64") + " -o " + P("b.bin")), 0);
    EXPECT_EQ(Read("a.bin"), Read("b.bin"));
    ASSERT_EQ(Run("info " + P("a.json")), 0);
    EXPECT_NE(Read("out.txt").find("start: (36, 5)"), std::string::npos);
    ASSERT_EQ(Run("render " + P("a.bin") + " -o " + P("a.png") + " --scale 1"), 0);
    // A PNG file starts with one byte that is not text, then these three letters.
    EXPECT_EQ(Read("a.png").substr(1, 3), "PNG");
}

TEST_F(CourseToolTest, ExitCodesTellScriptsWhatWentWrong) {
    // The unnamed stream is gone at the end of the statement, so the file is closed before the
    // tool reads it.
    std::ofstream(dir / "bad.json") << R"({"width": 80, "height": 360, "railLayer": null})";
    std::ofstream(dir / "unknown.json")
        << R"({"groundLayer": {"cells": [{"x": 1, "y": 1, "id": 45}]}, "aboveLayer": {"cells": []},
              "railLayer": {"cells": []}, "railClamp": {"cells": []}})";
    std::ofstream(dir / "junk.txt") << "not a course";
    // The file reads as JSON, but its railLayer is null: that is an invalid course, code 1, and
    // not an unreadable file, code 3.
    EXPECT_EQ(Run("validate " + P("bad.json")), 1);
    EXPECT_NE(Read("out.txt").find("invalid"), std::string::npos);
    // An id the tool does not know is counted in the output (id 45, one cell) but does not make
    // the course invalid.
    EXPECT_EQ(Run("validate " + P("unknown.json")), 0);
    EXPECT_NE(Read("out.txt").find("45: 1"), std::string::npos);
    EXPECT_EQ(Run("frobnicate"), 2);
    EXPECT_EQ(Run("convert " + P("unknown.json")), 2);  // no output named
    EXPECT_EQ(Run("info " + P("junk.txt")), 3);
    EXPECT_EQ(Run("info " + P("missing.bin")), 3);
    EXPECT_EQ(Run("new -o " + P("no/such/dir/a.bin")), 4);
    EXPECT_EQ(Run("--help"), 0);
    // Rendering refuses an invalid course as validate does.
    EXPECT_EQ(Run("render " + P("bad.json") + " " + P("bad.png")), 1);
    EXPECT_NE(Read("out.txt").find("the course is invalid"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "bad.png"));
}

// The ending of the output's name picks its form: .b64, .json, .bin or .png.
TEST_F(CourseToolTest, OutputsMayBeNamedWithoutDashO) {
    ASSERT_EQ(Run("new " + P("a.b64")), 0);
    ASSERT_EQ(Run("convert " + P("a.b64") + " " + P("a.json")), 0);
    ASSERT_EQ(Run("convert " + P("a.json") + " " + P("a.bin")), 0);
    ASSERT_EQ(Run("new -o " + P("b.bin")), 0);
    EXPECT_EQ(Read("a.bin"), Read("b.bin"));
    EXPECT_EQ(Read("a.json").substr(0, 1), "{");
    ASSERT_EQ(Run("render " + P("a.json") + " " + P("a.png") + " --scale 1"), 0);
    EXPECT_EQ(Read("a.png").substr(1, 3), "PNG");
    // Naming the output both ways is refused as a usage error, as neither name has precedence.
    EXPECT_EQ(Run("convert " + P("a.bin") + " " + P("x.json") + " -o " + P("y.json")), 2);
}

TEST_F(CourseToolTest, EachCommandHasItsOwnHelp) {
    for (const char* command : {"new", "info", "validate", "convert", "render"}) {
        ASSERT_EQ(Run(std::string(command) + " --help"), 0) << command;
        // The usage line must be the very start of the output and name the command asked about, so
        // the general help would not pass.
        EXPECT_EQ(Read("out.txt").rfind(std::string("usage: driftgrid-course ") + command, 0), 0u)
            << Read("out.txt");
    }
    EXPECT_EQ(Run("info --frobnicate"), 2);
    EXPECT_NE(Read("out.txt").find("driftgrid-course info --help"), std::string::npos);
}

// Hand-written JSON: a slip is named, never read as a default.
TEST_F(CourseToolTest, HandWrittenJsonMistakesAreNamed) {
    // Holds the members of a course without the outer braces, which the lambda below adds; this
    // leaves room for `extra` in front. CELL is replaced by the text of one cell.
    const std::string ground = R"("groundLayer": {"cells": [CELL]}, "aboveLayer": {"cells": []},
        "railLayer": {"cells": []}, "railClamp": {"cells": []})";
    // With an empty cell the list becomes [], so a row can test a key of the course alone:
    // course("", "\"isfight\": true, ") gives {"isfight": true, "groundLayer": {"cells": []},
    // ...}.
    auto course = [&](const std::string& cell, const std::string& extra = "") {
        std::string text = ground;
        text.replace(text.find("CELL"), 4, cell);
        return "{" + extra + text + "}";
    };
    struct Case {
        std::string json;
        int exitCode;
        const char* message;
    };
    // Keys are checked for each object on its own, with upper and lower case: groundLayer refuses
    // 'cachedwidth', and railLayer refuses even 'cachedWidth'. A name beside an id is a
    // cross-check, so one that disagrees is an error. The last row puts a byte order mark before
    // good JSON, which must read as if it were not there.
    const Case cases[] = {
        {course(R"({"x": 36, "y": 5, "id": 1, "name": "start"})"), 0, "start (1): 1"},
        {course(R"({"x": 36, "y": 5, "id": 1, "name": "finish"})"), 3,
         R"(groundLayer.cells[0]: "name" is "finish" but id 1 is "start")"},
        {course(R"({"x": 36, "y": 5, "id": 149, "name": "start"})"), 3,
         R"(but id 149 is no known entity)"},
        {course(R"({"y": 5, "id": 1})"), 3, R"(groundLayer.cells[0] has no "x")"},
        {course(R"({"x": 3, "y": 5})"), 3, R"(has no "id")"},
        {course(R"({"x": 3, "y": 5, "id": 1, "kind": 2})"), 3, R"(unknown key "kind")"},
        {course("", R"("isfight": true, )"), 3,
         R"(the course: unknown key "isfight" (did you mean "isFight"?))"},
        {R"({"groundlayer": {"cells": []}})", 3, R"(unknown key "groundlayer")"},
        {R"({"groundLayer": {"cells": [], "cachedwidth": 3}})", 3,
         R"(groundLayer: unknown key "cachedwidth")"},
        {R"({"railLayer": {"cells": [], "cachedWidth": 3}})", 3,
         R"(railLayer: unknown key "cachedWidth")"},
        {"\xEF\xBB\xBF" + course(R"({"x": 36, "y": 5, "id": 1})"), 0, "start (1): 1"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / "c.json", std::ios::binary) << c.json;
        EXPECT_EQ(Run("info " + P("c.json")), c.exitCode) << c.json << "\n" << Read("out.txt");
        EXPECT_NE(Read("out.txt").find(c.message), std::string::npos) << c.json << "\n"
                                                                      << Read("out.txt");
    }
}

TEST_F(CourseToolTest, ByteOrderMarkBeforeBase64IsIgnored) {
    ASSERT_EQ(Run("new " + P("a.b64")), 0);
    // Three bytes in front would shift the groups of four characters if they were taken for base64
    // text.
    std::ofstream(dir / "bom.b64", std::ios::binary) << "\xEF\xBB\xBF" << Read("a.b64");
    ASSERT_EQ(Run("convert " + P("bom.b64") + " " + P("b.bin")), 0) << Read("out.txt");
    ASSERT_EQ(Run("new " + P("a.bin")), 0);
    EXPECT_EQ(Read("a.bin"), Read("b.bin"));
}

// The game's viewer reads every form the tool writes.
TEST_F(CourseToolTest, TheViewerReadsEveryForm) {
    for (const char* name : {"v.bin", "v.b64", "v.json"}) {
        ASSERT_EQ(Run(std::string("new ") + P(name)), 0);
        std::string game = (fs::path(DRIFTGRID_BINARY_DIR) / "driftgrid").string();
        // Run would put the course tool in front, so the game's command is built here; its output
        // goes to view.txt.
        std::string command =
            game + " --headless --view " + P(name) + " >" + P("view.txt") + " 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << Read("view.txt");
        EXPECT_NE(Read("view.txt").find("\"sectionCount\":1"), std::string::npos)
            << name << Read("view.txt");
    }
}

// A stored door with a wall in its footprint loses the door when the game
// builds the course, and a wall in the margin is never painted; validate and
// info warn of both, once, as the editor does.
TEST_F(CourseToolTest, LostObjectsAreReportedOnce) {
    // Each part of this course sets off one warning. Nine clamps, at y 1 to 9, are one more than
    // the limit of 8. The terrain cell at (0, 50) lies left of column 2, while the two at (38, 98)
    // and (39, 99) lie inside the painting area, so the count stays 1. The door is stored at (36,
    // 96).
    std::ofstream(dir / "lost.json")
        << R"({"groundLayer": {"cells": []}, "railLayer": {"cells": []},
              "railClamp": {"cells": [{"x": 1, "y": 1, "id": 124}, {"x": 1, "y": 2, "id": 124},
                  {"x": 1, "y": 3, "id": 124}, {"x": 1, "y": 4, "id": 124},
                  {"x": 1, "y": 5, "id": 124}, {"x": 1, "y": 6, "id": 124},
                  {"x": 1, "y": 7, "id": 124}, {"x": 1, "y": 8, "id": 124},
                  {"x": 1, "y": 9, "id": 125}]},
              "aboveLayer": {"cells": [{"x": 0, "y": 50, "id": 36},
                                       {"x": 36, "y": 96, "id": 37}, {"x": 38, "y": 98, "id": 36},
                                       {"x": 39, "y": 99, "id": 36}]}})";
    const std::string line = "yellow door (37) at (36, 96)";
    for (const char* command : {"validate ", "info "}) {
        // Lost objects are warnings: the course stays valid and the code stays 0.
        EXPECT_EQ(Run(command + P("lost.json")), 0) << command;
        std::string out = Read("out.txt");
        size_t at = out.find(line);
        EXPECT_NE(at, std::string::npos) << command << out;
        // The second search starts one character after the first hit, so it finds only a repeat.
        EXPECT_EQ(out.find(line, at + 1), std::string::npos) << command << out;
        EXPECT_NE(out.find("clamps past the limit of 8: 1"), std::string::npos) << command << out;
        EXPECT_NE(out.find("warning: "), std::string::npos) << command << out;
        EXPECT_NE(out.find("above: 1 terrain cell outside the painting area (columns 2 to 77, "
                           "rows 1 to 358), the first at (0, 50)"),
                  std::string::npos)
            << command << out;
    }
}

// The sample courses hold nothing the game would lose.
TEST_F(CourseToolTest, SampleCoursesLoseNothing) {
    fs::path samples =
        fs::path(DRIFTGRID_BINARY_DIR) / "tools/course_samples/driftgrid-course-samples";
    // The sample maker is a separate program from the one SetUp looks for, so it needs its own
    // check.
    if (!fs::exists(samples)) GTEST_SKIP() << "driftgrid-course-samples is not built";
    ASSERT_EQ(std::system((samples.string() + " " + dir.string()).c_str()), 0);
    for (const char* name : {"busy.bin", "fight.bin"}) {
        EXPECT_EQ(Run("validate " + P(name)), 0) << name;
        // The whole output is compared, so a single warning line would fail it even with code 0.
        EXPECT_EQ(Read("out.txt"), "valid\n") << name;
    }
}

// A write that runs out of room leaves the file that was there, whole, and
// nothing beside it: every output of the tool is replaced in one step.
TEST_F(CourseToolTest, AFullDiskLeavesTheOldFileWhole) {
    ASSERT_EQ(Run("new -o " + P("a.b64")), 0);
    ASSERT_EQ(Run("new -o " + P("a.bin")), 0);
    ASSERT_EQ(Run("render " + P("a.bin") + " -o " + P("a.png") + " --scale 1"), 0);
    const std::string b64 = Read("a.b64"), png = Read("a.png");
    // Put there by hand, so the second case replaces a file that was no course at all.
    std::ofstream(dir / "out.b64") << "the old output";
    struct Case {
        std::string args;
        const char* kept;
        int roomKb;  // less than the output needs
    };
    // The first case reads and writes the same file: opening the output for writing straight away
    // would destroy the input. The base64 text needs 615029 bytes, far more than the 100 KB
    // allowed.
    const Case cases[] = {
        {"convert " + P("a.b64") + " " + P("a.b64"), "a.b64", 100},
        {"convert " + P("a.bin") + " " + P("out.b64"), "out.b64", 100},
        {"render " + P("a.bin") + " -o " + P("a.png") + " --scale 4", "a.png", 8},
    };
    auto names = [&] {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename());
        // Directory entries come in no fixed order, so two listings can be compared only once
        // sorted.
        std::sort(n.begin(), n.end());
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string before = Read(c.kept);
        // The list already holds out.txt from the runs above, so the run below adds no name by
        // writing its messages; a new name would be a leftover of the failed write.
        const auto listed = names();
        EXPECT_EQ(RunOnFullDisk(c.args, c.roomKb), 4);
        EXPECT_NE(Read("out.txt").find("cannot write"), std::string::npos) << Read("out.txt");
        // Comparing inside EXPECT_TRUE prints this short text on a mismatch and not two files of
        // up to 600 KB.
        EXPECT_TRUE(Read(c.kept) == before) << "the old file was cut";
        EXPECT_EQ(names(), listed) << "a part was left beside it";
    }
    EXPECT_EQ(Run("validate " + P("a.b64")), 0);
    // Checked against the bytes saved before the loop, so damage done to one case's file by
    // another case would show as well.
    EXPECT_TRUE(Read("a.b64") == b64 && Read("a.png") == png);

    // A real full file system, where the machine lets the test mount one.
    const fs::path small = dir / "small";
    fs::create_directories(small);
    // Mounting needs rights that an ordinary user lacks; the test then ends here, with the checks
    // above still counting. 64 KB is about a tenth of what the output needs.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) return;
    // Only 1000 characters, so the old file fits with room to spare; it serves as bytes to keep,
    // not as a course to read.
    std::ofstream(small / "c.b64") << b64.substr(0, 1000);
    const std::string old = Read("small/c.b64");
    // The checks from here to the unmount are EXPECT for a reason: a failed ASSERT would return
    // early and leave the folder mounted when TearDown tries to remove it.
    EXPECT_EQ(Run("convert " + P("a.bin") + " " + P("small/c.b64")), 4);
    EXPECT_TRUE(Read("small/c.b64") == old) << "the old file was cut";
    // out.txt lies in the folder above, so the one entry allowed here is the old c.b64.
    EXPECT_EQ(std::distance(fs::directory_iterator(small), fs::directory_iterator()), 1);
    ::umount(small.c_str());
}

}  // namespace
