// driftgrid-course prove as scripts use it: what it writes, what it prints
// and its exit codes; and the runs it writes as the game's run player plays them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "autopilot/proving_ground.h"
#include "course/course_file.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "driving/standalone_content.h"
#include "platform/checked_file.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

using namespace proving;

namespace fs = std::filesystem;

class ProveCommandTest : public ::testing::Test {
  protected:
    ProveCommandTest() { driving::EnsureStandaloneContent(); }

    std::string Course(const std::string& name, const CourseModel& course) {
        std::string error;
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteWholeFile(
            path, EncodeCourseFile(course, CourseFormat::BYTES, *Entities::entities), error))
            << error;
        return path;
    }
    // The exit code; what it printed is in `out`.
    int Prove(const std::string& args) {
        const std::string tool =
            std::string(DRIFTGRID_BINARY_DIR) + "/tools/course_tool/driftgrid-course";
        const std::string command = tool + " prove " + args + " >" + dir.File("out.txt") + " 2>&1";
        const int status = std::system(command.c_str());
        out = ReadFile(dir.File("out.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir dir;
    std::string out;
};

TEST_F(ProveCommandTest, WritesARunTheGameReplaysToAWin) {
    const std::string course = Course("road.course", StraightCourse());
    const std::string run = dir.File("road.run");
    // A budget no test comes near: the outcome must not hang on the machine's speed.
    ASSERT_EQ(Prove(course + " -o " + run + " --budget 3600"), 0) << out;
    EXPECT_NE(out.find("tier 1: 1 attempt"), std::string::npos) << out;
    EXPECT_NE(out.find("found by tier 2"), std::string::npos) << out;
    EXPECT_NE(out.find("minimum clearance"), std::string::npos) << out;
    EXPECT_NE(out.find("s left"), std::string::npos) << out;
    EXPECT_NE(out.find("wall time"), std::string::npos) << out;
    GameRun replay = RunGameToEnd({"--headless", "--replay", run, "--course", course}, dir);
    ASSERT_TRUE(WIFEXITED(replay.status) && WEXITSTATUS(replay.status) == 0) << replay.err;
    EXPECT_NE(replay.out.find("\"won\":true"), std::string::npos) << replay.out;
}

TEST_F(ProveCommandTest, AFightWritesOneRunPerSeed) {
    const std::string course = Course("fight.course", FightCourse());
    ASSERT_EQ(Prove(course + " --seeds 2 --budget 3600 -o " + dir.File("boss.run")), 0) << out;
    EXPECT_NE(out.find("seed 2: found"), std::string::npos) << out;
    EXPECT_NE(out.find("2 runs written"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir.File("boss.run")));
    std::string error;
    auto first = ReadRunFile(dir.File("boss.1.run"), error);
    ASSERT_TRUE(first) << error;
    auto second = ReadRunFile(dir.File("boss.2.run"), error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(first->seed, 1u);
    EXPECT_EQ(second->seed, 2u);
    // One band order alone writes only its own run.
    ASSERT_EQ(Prove(course + " --seed 2 --budget 3600 -o " + dir.File("alone.run")), 0) << out;
    EXPECT_NE(out.find("1 run written"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir.File("alone.1.run")));
    auto alone = ReadRunFile(dir.File("alone.2.run"), error);
    ASSERT_TRUE(alone) << error;
    EXPECT_EQ(alone->seed, 2u);
}

TEST_F(ProveCommandTest, ExitCodesTellScriptsWhatItFound) {
    const std::string road = Course("road.course", StraightCourse());
    const std::string gap = Course("gap.course", GapCourse());
    std::string error;
    ASSERT_TRUE(WriteWholeFile(dir.File("junk.txt"), "not a course", error));
    struct Case {
        const char* name;
        std::string args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"unwinnable", gap, 1, "unwinnable: no ground joins the start to the finish"},
        {"not found within what it may try", road + " --max-tier 1", 5,
         "not found by the tiers tried (the course may still be winnable)"},
        {"no course", "", 2, "needs a course file"},
        {"two courses", road + " " + road, 2, "unexpected argument"},
        {"no seeds", road + " --seeds 0", 2, "--seeds takes"},
        {"a budget that is no number", road + " --budget soon", 2, "--budget takes"},
        {"a clearance below zero", road + " --min-clearance -0.5", 2, "--min-clearance takes"},
        {"a clearance with a unit", road + " --min-clearance 0.25cells", 2,
         "--min-clearance takes"},
        {"a band order past the last", road + " --seed 101", 2, "--seed takes"},
        {"a beam too narrow to spread", road + " --beam-width 2", 2, "--beam-width takes"},
        {"a clearance no road leaves", road + " --min-clearance 10 --budget 3600", 5,
         "not found by the tiers tried"},
        {"an unknown option", road + " --fast", 2, "unknown option"},
        {"a run to the terminal", road + " -o -", 2, "-o takes a file"},
        {"not a course", dir.File("junk.txt"), 3, ""},
        {"a course that is not there", dir.File("none.course"), 3, "none.course"},
        {"a run that cannot be written", road + " -o " + dir.File("no/such/dir/a.run"), 4, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Prove(c.args), c.code) << c.name << ":\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ":\n" << out;
    }
}

// "Within the budget" is said only when the budget ran out; tiers that came
// to their end first say so.
TEST_F(ProveCommandTest, NotFoundSaysWhetherTheBudgetRanOut) {
    // Two rows of mines across the road past a wide field, their gaps a cell
    // apart: the road runs through them, no car does, and in the field the
    // beam's states live on.
    CourseDraft draft;
    draft.Road(2, 0, 77, 200).Road(30, 201, 49, 300).Start(36, 5).Finish(36, 260);
    for (int x = 30; x <= 48; x += 3) draft.Above(x, 240, Entities::MINE);
    for (int x = 28; x <= 48; x += 3) draft.Above(x, 242, Entities::MINE);
    const std::string field = Course("field.course", draft.Done(CourseModel::MAX_DURATION));
    struct Case {
        const char* name;
        std::string args;
        const char* says;
        const char* never;
    };
    const Case cases[] = {
        {"the tiers came to their end", field + " --max-tier 2 --budget 3600",
         "not found by the tiers tried", "within the budget"},
        // A wide beam keeps the tiers busy about 16 times the budget here, so
        // a faster build or machine still runs out of it.
        {"the budget ran out", field + " --budget 1 --beam-width 400",
         "not found within the budget", "by the tiers tried"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Prove(c.args), 5) << c.name << ":\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ":\n" << out;
        EXPECT_EQ(out.find(c.never), std::string::npos) << c.name << ":\n" << out;
    }
}

}  // namespace
}  // namespace dg::testing
