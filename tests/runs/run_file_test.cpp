/*
 * Checks that a recorded run survives encoding to bytes and decoding again, in memory and through
 * a file, and that bad input is refused with a message naming the fault. The run tests build on
 * SampleRun and put a fault in at one of two points: in the Run before EncodeRun, or in the
 * encoded bytes afterwards at fixed offsets. The offsets, the expected message fragments and the
 * numbers in SampleRun depend on each other, so a change to one can invalidate the others. The
 * last test covers the course identity, which must change with the course's content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "course/course_model.h"
#include "course/run_file.h"
#include "platform/checked_file.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

dg::Run SampleRun() {
    dg::Run run;
    run.courseId = 0x0123456789abcdefull;
    run.seed = 77;
    run.screenWidth = 720;
    run.screenHeight = 1280;
    run.startTime = 12.5;
    run.startPhysicsTime = 12.48;
    run.tapFrame = 3;
    // The one 0.05 s frame splits the deltas into stretches of 50, 1 and 149 frames. The pointer
    // rests at x 360 for frames 0 to 99, then has a new x each frame, 200 up to 299, so both
    // repeated and changing samples get encoded.
    for (int i = 0; i < 200; ++i) {
        run.frameDeltas.push_back(i == 50 ? 0.05f : 1.0f / 60);
        PointerSample p;
        // HELD begins at frame 3, the same frame as tapFrame.
        p.flags = PointerSample::PRESENT | (i >= 3 ? PointerSample::HELD : 0);
        p.x = i < 100 ? 360.0f : 100.0f + static_cast<float>(i);
        p.y = 200;
        run.pointer.push_back(p);
    }
    return run;
}

TEST(RunFile, EncodesAndDecodesEveryField) {
    dg::Run run = SampleRun();
    std::string error;
    auto back = DecodeRun(EncodeRun(run), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, run);
}

TEST(RunFile, HeldPointerAndSteadyFramesCostLittle) {
    dg::Run run = SampleRun();
    // Ten minutes of one held pointer at 60 fps: a handful of stretches.
    run.frameDeltas.assign(36000, 1.0f / 60);
    run.pointer.assign(36000, PointerSample{PointerSample::PRESENT | PointerSample::HELD, 360, 9});
    // The first delta stretch begins at byte 50, and 36,000 deltas stored singly would take
    // 144,000 bytes, so this bound holds only if equal neighbours are merged.
    EXPECT_LT(EncodeRun(run).size(), 128u);
}

TEST(RunFile, EveryTruncationIsRefusedWithAMessage) {
    const std::vector<uint8_t> bytes = EncodeRun(SampleRun());
    // Stops one short of the full size, since the whole encoding is valid; n = 0 covers empty
    // input.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        auto run = DecodeRun(std::span(bytes.data(), n), error);
        EXPECT_FALSE(run) << "a run cut to " << n << " bytes was read";
        EXPECT_FALSE(error.empty()) << n;
    }
}

// Byte offsets of the fixed header, as the writer lays it out.
constexpr size_t kFormatAt = 4, kSimulationAt = 6, kScreenAt = 22, kStartAt = 26, kTapAt = 42,
                 kFramesAt = 46, kFirstDeltaStretchAt = 50;

// Overwrites four bytes in place, lowest byte first: 500 becomes F4 01 00 00. The vector must
// already reach at + 4.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF64(std::vector<uint8_t>& b, size_t at, double v) {
    uint64_t u;
    // Copies the bit pattern, so that -1 and NaN reach the file exactly as a double holds them.
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

TEST(RunFile, RefusesBadRunsWithAReason) {
    struct Case {
        const char* name;
        // Edits a valid encoding in place, so each case carries just the fault it names.
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* says;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The counts lean on SampleRun's 200 frames. A tap at 200 is the first one past the last
    // frame, 199. The first delta stretch holds 50 frames: 500 overshoots the total, while 49
    // leaves 199 of 200 covered.
    const Case cases[] = {
        {"not a run", [](auto& b) { b[0] = 'X'; }, "not a run file"},
        {"another format", [](auto& b) { b[kFormatAt] = 9; }, "format 9"},
        {"another simulation", [](auto& b) { Put32(b, kSimulationAt, kSimulationVersion + 1); },
         "simulation version"},
        {"empty screen", [](auto& b) { b[kScreenAt] = b[kScreenAt + 1] = 0; }, "screen size"},
        {"clock in the past", [](auto& b) { PutF64(b, kStartAt, -1); }, "start clock"},
        {"clock not a number", [](auto& b) { PutF64(b, kStartAt, std::nan("")); }, "start clock"},
        {"no frames", [](auto& b) { Put32(b, kFramesAt, 0); }, "0 frames"},
        {"too many frames", [](auto& b) { Put32(b, kFramesAt, 0xFFFFFFFFu); }, "frames"},
        {"tap after the end", [](auto& b) { Put32(b, kTapAt, 200); }, "starts at frame 200"},
        {"stretches past the frames", [](auto& b) { Put32(b, kFirstDeltaStretchAt + 4, 500); },
         "add up"},
        {"stretches short of the frames", [](auto& b) { Put32(b, kFirstDeltaStretchAt + 4, 49); },
         "cover"},
        {"an empty stretch", [](auto& b) { Put32(b, kFirstDeltaStretchAt + 4, 0); }, "add up"},
        {"a frame of no real length",
         [nan](auto& b) {
             // The length is a 32-bit float in the file, so its bits go through an integer for
             // Put32.
             uint32_t u;
             std::memcpy(&u, &nan, 4);
             Put32(b, kFirstDeltaStretchAt + 8, u);
         },
         "lasts"},
        {"bytes after the run", [](auto& b) { b.push_back(0); }, "after the run"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = EncodeRun(SampleRun());
        c.spoil(bytes);
        std::string error;
        EXPECT_FALSE(DecodeRun(bytes, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

TEST(RunFile, RefusesARunLongerThanAnHourOfGameTime) {
    dg::Run run = SampleRun();
    run.frameDeltas.assign(4000, 1.0f);
    run.pointer.assign(4000, run.pointer[0]);
    std::string error;
    EXPECT_FALSE(DecodeRun(EncodeRun(run), error));
    EXPECT_NE(error.find("at most 3600 s"), std::string::npos) << error;
    run.frameDeltas.assign(3600, 1.0f);  // an hour exactly is still a run
    run.pointer.assign(3600, run.pointer[0]);
    EXPECT_TRUE(DecodeRun(EncodeRun(run), error)) << error;
    // An hour of 1/60 s frames: the floats add up to a hair over 3,600 s.
    run.frameDeltas.assign(216000, 1.0f / 60);
    run.pointer.assign(216000, run.pointer[0]);
    EXPECT_TRUE(DecodeRun(EncodeRun(run), error)) << error;
    // A frame longer is over, and the message says by how much.
    run.frameDeltas[100] = 0.05f;
    // Swapping one 1/60 s frame for 0.05 s adds about 0.033 s, which is enough to be refused
    // although the rounding excess above is let through.
    EXPECT_FALSE(DecodeRun(EncodeRun(run), error));
    EXPECT_NE(error.find("lasts 3600.03 s of game time; a run lasts at most 3600 s"),
              std::string::npos)
        << error;
}

TEST(RunFile, RefusesPointerSamplesNoScreenHas) {
    struct Case {
        const char* name;
        PointerSample sample;
        const char* says;
    };
    // Each sample has a single fault. The 5e7 is finite, so it tests the range limit apart from
    // the check on infinity.
    const Case cases[] = {
        {"unknown flags", {0x80, 1, 1}, "unknown flags"},
        {"infinite x",
         {PointerSample::PRESENT, std::numeric_limits<float>::infinity(), 1},
         "off any screen"},
        {"far off", {PointerSample::PRESENT, 1, 5e7f}, "off any screen"},
    };
    for (const Case& c : cases) {
        dg::Run run = SampleRun();
        // EncodeRun writes the bad sample as given; the refusal has to come from DecodeRun.
        run.pointer[150] = c.sample;
        std::string error;
        EXPECT_FALSE(DecodeRun(EncodeRun(run), error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

TEST(RunFile, FilesRoundTripAndNameThePathWhenBad) {
    testing::TempDir dir;
    std::string error;
    const std::string path = dir.File("a.run");
    ASSERT_TRUE(WriteRunFile(path, SampleRun(), error)) << error;
    auto back = ReadRunFile(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, SampleRun());

    const std::string bad = dir.File("bad.run");
    // Four bytes end where the format field would begin, so this can't be a complete header.
    ASSERT_TRUE(WriteWholeFile(bad, "DGRN", error)) << error;
    EXPECT_FALSE(ReadRunFile(bad, error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_FALSE(ReadRunFile(dir.File("missing.run"), error));
    // The error string still holds the message about bad.run, so finding this name shows that it
    // was replaced.
    EXPECT_NE(error.find("missing.run"), std::string::npos) << error;
}

TEST(RunFile, CourseIdentityFollowsEveryCell) {
    CourseModel a = CourseModel::CreateEmpty();
    // The copy must own its cells: if it shared them with a, the edit below would change both and
    // the identities would stay equal.
    CourseModel b = a;
    EXPECT_EQ(CourseIdentity(a), CourseIdentity(b));
    (*b.groundLayer->ids)(79, 359) = 3;
    EXPECT_NE(CourseIdentity(a), CourseIdentity(b));
    // Copied from a and not from b, so the duration is the only difference.
    CourseModel c = a;
    c.duration = 50;
    EXPECT_NE(CourseIdentity(a), CourseIdentity(c));
    CourseModel d = a;
    d.isFight = true;
    EXPECT_NE(CourseIdentity(a), CourseIdentity(d));
}

}  // namespace
}  // namespace dg
