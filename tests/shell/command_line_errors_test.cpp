// Ordinary mistakes on the command line of the built programs end with a
// message and an exit code, never an abort, a hang or a silent success.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/build_info.h"
#include "shell/command_line.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

const std::string kBuild = DRIFTGRID_BINARY_DIR;

struct Result {
    int exitCode = -1;  // -1: killed by a signal
    std::string out, err;
};

class ProgramTest : public ::testing::Test {
  protected:
    // The process id keeps test programs that run side by side apart. Tests within one process
    // share the path, so each relies on TearDown having removed the folder before it.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("dg_cli_errors_" + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps the bytes as written, for exact comparisons. A file that cannot be opened
    // gives an empty string, not an error.
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Runs `program args` in the test folder; a run that outlives 60 s is a hang.
    // Standard output goes to `out` (a file of the test folder, or a device).
    Result Run(const std::string& program, const std::string& args,
               const std::string& out = "out.txt") const {
        // The cd lets cases name files by relative paths, and env drops an assets override
        // inherited from the caller. KILL cannot be caught, so even a stuck program ends. `args`
        // goes in unquoted on purpose of the table below: the shell has to act on redirections
        // such as "info - < /dev/zero".
        std::string cmd = "cd '" + dir.string() +
                          "' && env -u DRIFTGRID_ASSETS DRIFTGRID_DATA_DIR='" +
                          (dir / "data").string() + "' timeout -s KILL 60 " + program + " " + args +
                          " > " + out + " 2> err.txt";
        int status = std::system(cmd.c_str());
        Result r;
        // std::system returns a wait status, which has to be unpacked before it can be compared. A
        // death by signal can also reach us through the shell as 128 plus the signal number, for
        // example 137 for KILL; no test expects such a code, so it fails either way.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Read("out.txt");
        r.err = Read("err.txt");
        return r;
    }

    fs::path dir;
};

// Has to stay below kBuild: strings at namespace scope are initialised in the order of their
// definition within a file.
const std::string kGame = kBuild + "/driftgrid";
const std::string kCourse = kBuild + "/tools/course_tool/driftgrid-course";

TEST_F(ProgramTest, BadPathsGiveAMessageAndTheirExitCode) {
    // The cases about unwritable outputs need a readable course, or they would stop at the input
    // with 3 instead of reaching the write and its 4. Without the file the table means little,
    // hence ASSERT.
    ASSERT_EQ(Run(kCourse, "new course.bin").exitCode, 0);
    // Each of these streams is a temporary that closes at the end of its statement, so the
    // contents are on disk before a program runs.
    std::ofstream(dir / "junk.txt") << "not a course";
    std::ofstream(dir / "bad.script") << "5 warp 1 2\n";
    // The line comes to 8 + 5000 + 1 = 5009 characters, past the 4 KB limit, while its command is
    // otherwise an ordinary one.
    std::ofstream(dir / "long.script") << "1 text \"" << std::string(5000, 'a') << "\"\n";
    struct Case {
        std::string program, args;
        int exitCode;
        const char* message;  // in standard error (or the viewer's JSON)
        std::string out = "out.txt";
    };
    const std::string missing = (dir / "missing.bin").string();
    // The special files each fail at a different step. A folder is no readable file,
    // /proc/self/mem opens but fails on reading at address 0, /dev/zero never ends, so just a size
    // limit stops the read, and /dev/full refuses written data with "No space left on device". The
    // programs run in the same folder one after another, so course.bin must not be overwritten by
    // a case.
    const Case cases[] = {
        // driftgrid-course: 3 for an input that is not a course.
        {kCourse, "info .", 3, "cannot read .: it is a directory"},
        {kCourse, "validate /proc/self/mem", 3, "cannot read /proc/self/mem: Input/output error"},
        {kCourse, "convert " + missing + " out.json", 3, "No such file or directory"},
        {kCourse, "info /dev/zero", 3, "/dev/zero: it is larger than 64 MB"},
        {kCourse, "render . out.png", 3, "it is a directory"},
        {kCourse, "info junk.txt", 3, "junk.txt: not a course stream, base64 text or JSON"},
        {kCourse, "info - < /dev/zero", 3, "standard input: it is larger than 64 MB"},
        // 4 for an output that could not be written.
        {kCourse, "new /dev/full", 4, "cannot write /dev/full: No space left on device"},
        {kCourse, "convert course.bin -o /dev/full --to json", 4, "No space left on device"},
        {kCourse, "render course.bin -o /dev/full", 4, "cannot write /dev/full"},
        {kCourse, "render course.bin /dev/full", 4, "cannot write /dev/full"},
        {kCourse, "info course.bin", 4, "cannot write standard output", "/dev/full"},
        {kCourse, "convert course.bin - --to base64", 4, "cannot write standard output",
         "/dev/full"},
        {kCourse, "new no/such/folder.bin", 4, "cannot write no/such/folder.bin"},
        // 2 for wrong arguments.
        {kCourse, "info", 2, "info needs an input file"},
        {kCourse, "convert course.bin", 2, "convert needs an output file"},
        {kCourse, "info course.bin extra", 2, "unexpected argument 'extra'"},
        {kCourse, "info course.bin --to json", 2, "unknown option '--to'"},
        {kCourse, "render course.bin x.png --scale 0", 2, "--scale takes a number from 1 to 64"},
        // driftgrid: 2 for a bad script or argument.
        {kGame, "--headless --script .", 2, "cannot read input script .: it is a directory"},
        {kGame, "--headless --script /proc/self/mem", 2, "/proc/self/mem: Input/output error"},
        {kGame, "--headless --script " + missing, 2, "No such file or directory"},
        {kGame, "--headless --script /dev/zero", 2, "/dev/zero: it is larger than 16 MB"},
        {kGame, "--headless --script bad.script", 2, "line 1: unknown command warp"},
        {kGame, "--headless --script long.script", 2, "line 1: longer than 4 KB"},
        {kGame, "--headless --frames 10 --dump-at 3,10", 2,
         "--dump-at 10 is past the end of the run: --frames 10 runs frames 0 to 9"},
        {kGame, "--headless --fixed-dt 0", 2, "--fixed-dt takes seconds above 0"},
        {kGame, "--headless --frames 2 --dump-at 1", 4, "cannot write standard output",
         "/dev/full"},
        // driftgrid --view: 1 for a file that is no valid course.
        {kGame, "--headless --view .", 1, "cannot read .: it is a directory"},
        {kGame, "--headless --view /proc/self/mem", 1, "Input/output error"},
        {kGame, "--headless --view " + missing, 1, "No such file or directory"},
        {kGame, "--headless --view /dev/zero", 1, "it is larger than 64 MB"},
        // The other tools check their writes too.
        {kBuild + "/tools/ui_preview/ui_preview", "--out /dev/full", 1,
         "cannot write /dev/full: No space left on device"},
        {kBuild + "/tools/ui_preview/ui_preview", "--size 10", 2, "--size takes WIDTHxHEIGHT"},
        // The demos read their scripts alike.
        {kBuild + "/tools/gfx_demo/gfx_demo", "--headless --script .", 2, "it is a directory"},
        {kBuild + "/tools/driving_demo/driving_demo", "--headless --script /dev/zero", 2,
         "larger than 16 MB"},
        {kBuild + "/tools/camera_demo/camera_demo", "--headless --frames x", 2,
         "--frames takes a whole number"},
    };
    for (const Case& c : cases) {
        // The checks in this loop are EXPECTs, so one bad case does not hide those after it;
        // `what` names the case in the failure.
        Result r = Run(c.program, c.args, c.out);
        std::string what = fs::path(c.program).filename().string() + " " + c.args + " > " + c.out;
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.err;
        // Both streams are searched because the viewer reports its error in the JSON on standard
        // output.
        EXPECT_NE((r.err + r.out).find(c.message), std::string::npos)
            << what << ": expected '" << c.message << "' in\n"
            << r.err << r.out;
    }
}

// Every program answers --help and --version, does nothing else, and refuses
// an option it does not know.
TEST_F(ProgramTest, EveryProgramAnswersHelpAndVersionAndRefusesUnknownOptions) {
    // Every executable the build puts in tools/, so a new tool cannot miss out.
    std::vector<std::string> programs = {"driftgrid"};
    for (const auto& dir : fs::directory_iterator(kBuild + "/tools")) {
        if (!dir.is_directory()) continue;
        for (const auto& file : fs::directory_iterator(dir.path())) {
            auto perms = file.status().permissions();
            // Folders usually carry the execute bit too, so the test for a regular file is needed
            // beside the permission.
            if (file.is_regular_file() && (perms & fs::perms::owner_exec) != fs::perms::none)
                programs.push_back(fs::relative(file.path(), kBuild).string());
        }
    }
    // Directory iteration has no fixed order; sorting makes runs and their messages repeatable.
    // The first entry, driftgrid, keeps its place.
    std::sort(programs.begin() + 1, programs.end());
    // Guards the scan itself: if it found nothing, the loop below would test driftgrid alone and
    // still pass.
    for (const char* expected :
         {"tools/course_tool/driftgrid-course", "tools/panel_preview/panel_preview",
          "tools/ui_preview/ui_preview"})
        EXPECT_NE(std::find(programs.begin(), programs.end(), expected), programs.end())
            << expected << " is not built";
    for (const std::string& program : programs) {
        std::string path = kBuild + "/" + program;
        ASSERT_TRUE(fs::exists(path)) << "build " << program << " first";
        std::string name = fs::path(path).filename().string();
        Result help = Run(path, "--help");
        EXPECT_EQ(help.exitCode, 0) << name << help.err;
        // Leaving out the first letter accepts both "Usage: " and "usage: ".
        EXPECT_NE(help.out.find("sage: " + name), std::string::npos) << name << help.out;
        Result version = Run(path, "--version");
        EXPECT_EQ(version.exitCode, 0) << name;
        // Compares the whole output, so any extra line fails. BuildCommit() here is the one linked
        // into this test, so the test and the programs have to come from the same build.
        EXPECT_EQ(version.out, name + " " DRIFTGRID_VERSION " (commit " + BuildCommit() + ")\n");
        Result unknown = Run(path, "--no-such-option");
        EXPECT_EQ(unknown.exitCode, 2) << name;
        EXPECT_NE(unknown.err.find("--no-such-option"), std::string::npos) << name << unknown.err;
    }
    // Nothing was written: no picture, no saved data, no course.
    int left = 0;
    // Adds 1 for each entry that is not one of the three known names. The data folder itself is
    // not counted but a file inside it is, so a save written by --version would make this 1.
    for (auto& entry : fs::recursive_directory_iterator(dir))
        left += entry.path().filename() != "out.txt" && entry.path().filename() != "err.txt" &&
                entry.path().filename() != "data";
    EXPECT_EQ(left, 0);
}

// The commit --version names is the one the sources were checked out at.
TEST_F(ProgramTest, VersionNamesTheGitCommit) {
    std::string head = (dir / "head.txt").string();
    // --short=12 gives at least 12 digits, more if 12 are ambiguous. Errors are dropped because a
    // failure, be it no repository or no git, leads to the skip below.
    std::string cmd =
        "git -C '" DRIFTGRID_SOURCE_DIR "' rev-parse --short=12 HEAD > '" + head + "' 2> /dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "the sources are not a git checkout";
    std::string commit = Read("head.txt");
    // Cuts the newline that git prints. For empty output find_last_not_of gives npos, and npos + 1
    // wraps to 0, so the string stays empty and the size check below reports it.
    commit.erase(commit.find_last_not_of("\n") + 1);
    ASSERT_EQ(commit.size(), 12u) << commit;
    std::string built = BuildCommit();
    EXPECT_EQ(built.substr(0, 12), commit)
        << "built from " << built << ", checked out at " << commit;
    // A build from changed sources may add "-dirty" after the 12 digits; no other ending passes.
    EXPECT_TRUE(built.size() == 12 || built.substr(12) == "-dirty") << built;
}

TEST_F(ProgramTest, HeadlessRunsWithoutFramesEndAndSaySo) {
    // The last line is for frame 7 and the run is expected to stop after frame 8, so one more
    // frame follows the last command.
    std::ofstream(dir / "s.script") << "3 dump\n7 key press Escape\n";
    struct Case {
        std::string args;
        const char* message;
    };
    // A dump needs no such extra frame: --dump-at 4 stops after 4 itself. With neither, the
    // default is 600 frames, numbered 0 to 599.
    const Case cases[] = {
        {"--script s.script", "stopped after frame 8, the last one that the script"},
        {"--dump-at 4", "stopped after frame 4, the last one that the script or --dump-at"},
        {"", "stopped after frame 599, the last one of the default length"},
    };
    for (const Case& c : cases) {
        Result r = Run(kGame, "--headless " + c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << r.err;
    }
    // A script that quits says nothing.
    std::ofstream(dir / "q.script") << "2 quit\n";
    Result quit = Run(kGame, "--headless --script q.script");
    EXPECT_EQ(quit.exitCode, 0);
    EXPECT_EQ(quit.err.find("stopped after"), std::string::npos) << quit.err;
}

// The times belong on standard error, so that standard output holds just what a caller asked to be
// dumped. The 30 in the message has to match --frames.
TEST_F(ProgramTest, StatsPrintTheFrameTimesOnExit) {
    Result r = Run(kGame, "--headless --frames 30 --stats");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("driftgrid: frame time: p50 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" ms over 30 frames"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("frame time"), std::string::npos) << r.out;
    // Without it, nothing.
    Result quiet = Run(kGame, "--headless --frames 5");
    EXPECT_EQ(quiet.err.find("frame time"), std::string::npos) << quiet.err;
}

TEST(CommandLineErrorsTest, FrameTimesAndDumpFramesAreChecked) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        // Compared just for accepted cases. The 0 in an accepted case without --fixed-dt is the
        // default, meaning that no step was given.
        double fixedDt;
    };
    // The step must be above 0 and 1 is still accepted, while 2 is not. Frames count from 0, so
    // --frames 5 allows dumps at 0 to 4 and "0,5" fails through its second entry; --frames 0 has
    // no frame to dump, not even 0.
    const Case cases[] = {
        {{"--fixed-dt", "1/60"}, true, 1.0 / 60},
        {{"--fixed-dt", "0.02"}, true, 0.02},
        {{"--fixed-dt", "1"}, true, 1},
        {{"--fixed-dt", "0"}, false, 0},
        {{"--fixed-dt", "-0.5"}, false, 0},
        {{"--fixed-dt", "2"}, false, 0},
        {{"--fixed-dt", "1/0"}, false, 0},
        {{"--fixed-dt", "nan"}, false, 0},
        {{"--fixed-dt", "1/60x"}, false, 0},
        {{"--frames", "5", "--dump-at", "4"}, true, 0},
        {{"--frames", "5", "--dump-at", "0,5"}, false, 0},
        {{"--dump-at", "500"}, true, 0},  // no --frames: the run goes that far
        {{"--frames", "0", "--dump-at", "0"}, false, 0},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so a value parsed earlier cannot satisfy a later check.
        GameOptions options;
        std::string error;
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        EXPECT_EQ(ParseCommandLine(c.args, options, error), c.ok) << what << error;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(options.fixedDt, c.fixedDt) << what;
        } else {
            // A refusal without a message would leave the user with nothing but an exit code.
            EXPECT_FALSE(error.empty()) << what;
        }
    }
}

}  // namespace
}  // namespace dg
