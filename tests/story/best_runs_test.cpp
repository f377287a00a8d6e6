/*
 * Exercises the store of best runs through real files: each test writes runs into its own
 * temporary folder with Keep, reads them back with Load and compares. A run is filed by kind and
 * id, and replaces the stored one if it is faster or belongs to another courseId. The last test
 * forks a child that keeps writing and is killed, so the parent can check what Load finds after an
 * interrupted write.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "play/run_time.h"
#include "story/best_runs.h"
#include "support/temp_dir.h"

namespace dg::test {
namespace {

// A run of `frames` frames after its tap at 60 fps.
dg::Run RunOf(int frames, uint64_t courseId = 7) {
    // The two vectors must stay the same length, one pointer sample for each frame delta. With the
    // tap on frame 1, RunOf(300) holds 302 entries: frames 0 and 1, then the 300 after the tap.
    dg::Run run;
    run.courseId = courseId;
    run.seed = 3;
    run.tapFrame = 1;
    run.frameDeltas.assign(static_cast<size_t>(frames) + 2, 1.0f / 60);
    run.pointer.assign(run.frameDeltas.size(), PointerSample{PointerSample::PRESENT, 360, 100});
    return run;
}

TEST(BestRuns, KeepsOnlyAFasterRunOfTheSameCourse) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    std::string error;
    struct Step {
        dg::Run run;
        bool written;
        const char* why;
    };
    // The order matters, since each step meets the file the earlier ones left. 300 is stored, 400
    // and an equal 300 are refused, 200 replaces it, and 900 replaces that although slower,
    // because its courseId is 8 and not 7.
    const Step steps[] = {
        {RunOf(300), true, "the first"},
        {RunOf(400), false, "slower"},
        {RunOf(300), false, "as fast"},
        {RunOf(200), true, "faster"},
        {RunOf(900, 8), true, "the course changed since"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(BestRuns::Keep(BestRuns::STORY, "142", s.run, error, folder), s.written)
            << s.why << " " << error;
        // Loaded after refused steps too: a refusal must leave a readable run behind.
        std::optional<dg::Run> kept = BestRuns::Load(BestRuns::STORY, "142", folder);
        ASSERT_TRUE(kept) << s.why;
        if (s.written) {
            EXPECT_EQ(*kept, s.run) << s.why;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "best_runs/story/142.run"));
}

TEST(BestRuns, AnIdThatCouldNameAnotherPathIsRefused) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    for (const char* id : {"", "../142", "a/b", ".", "x y", "..", "142.run"}) {
        std::string error;
        EXPECT_EQ(BestRuns::PathOf(BestRuns::ONLINE, id, folder), "") << id;
        EXPECT_FALSE(BestRuns::Keep(BestRuns::ONLINE, id, RunOf(10), error, folder)) << id;
        EXPECT_FALSE(error.empty()) << id;
        EXPECT_FALSE(BestRuns::Load(BestRuns::ONLINE, id, folder)) << id;
    }
    // A refused id must not even create the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "best_runs"));
}

TEST(BestRuns, AnUnreadableFileIsReplacedByTheNextWin) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    std::filesystem::create_directories(dir.path() / "best_runs/online");
    FILE* f = std::fopen((dir.path() / "best_runs/online/77.run").c_str(), "wb");
    std::fputs("half a ru", f);
    std::fclose(f);
    EXPECT_FALSE(BestRuns::Load(BestRuns::ONLINE, "77", folder));
    std::string error;
    EXPECT_TRUE(BestRuns::Keep(BestRuns::ONLINE, "77", RunOf(500), error, folder)) << error;
    EXPECT_EQ(*BestRuns::Load(BestRuns::ONLINE, "77", folder), RunOf(500));
}

// A writer killed at any moment leaves the last whole run, never a part.
TEST(BestRuns, AKilledWriterLeavesAWholeRun) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    std::string error;
    ASSERT_TRUE(BestRuns::Keep(BestRuns::STORY, "142", RunOf(20000), error, folder)) << error;
    // The pause before the kill grows from 2000 to 18500 microseconds over the twelve attempts, so
    // the kills land at different points of the writing.
    for (int attempt = 0; attempt < 12; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, which skips destructors and exit handlers, so it neither
        // cleans up the parent's folder nor reports test results.
        if (child == 0) {
            // Ever faster runs, so that every one is written.
            std::string e;
            for (int frames = 19999 - attempt * 1000; frames > 0; --frames)
                BestRuns::Keep(BestRuns::STORY, "142", RunOf(frames), e, folder);
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(2000 + attempt * 1500));
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure that no write is still going on when the file is
        // loaded.
        int status = 0;
        ::waitpid(child, &status, 0);
        std::optional<dg::Run> kept = BestRuns::Load(BestRuns::STORY, "142", folder);
        ASSERT_TRUE(kept) << "attempt " << attempt;
        EXPECT_EQ(kept->courseId, 7u);
        EXPECT_EQ(kept->frames(), kept->pointer.size());
    }
}

}  // namespace
}  // namespace dg::test
