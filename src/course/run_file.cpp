/*
 * Turns a recorded run into bytes and back, and moves those bytes to and from disk. EncodeRun
 * writes a header of fixed-width fields, then the frame times and the pointer samples as (count,
 * value) stretches; DecodeRun reads the same fields in the same order, so a change to one needs
 * the same change in the other. Decoding checks the header before the stretches, because the frame
 * count in it sizes both lists. A refusal leaves its reason in `error`.
 */
#include "course/run_file.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "course/byte_reader.h"
#include "course/byte_writer.h"
#include "course/course_model.h"
#include "course/course_stream.h"
#include "course/fnv_hash.h"
#include "platform/checked_file.h"

namespace dg {

namespace {

constexpr uint8_t kMagic[4] = {'D', 'G', 'R', 'N'};
constexpr uint32_t kFormatVersion = 1;
// DecodeRun refuses a sample with a bit outside this mask, so a new pointer flag has to be added
// here too.
constexpr uint8_t kKnownFlags =
    PointerSample::HELD | PointerSample::TOUCH | PointerSample::START_KEY | PointerSample::PRESENT;

// Writes the low byte first and drops whatever lies above `bytes`: 720 (0x2D0) in two bytes
// becomes D0 02.
void Fixed(ByteWriter& w, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) w.U8(static_cast<uint8_t>(value >> (8 * i)));
}
// Stores the bit pattern rather than a rounded text, so a replay gets back exactly the recorded
// float.
void F32(ByteWriter& w, float v) {
    Fixed(w, std::bit_cast<uint32_t>(v), 4);
}
void F64(ByteWriter& w, double v) {
    Fixed(w, std::bit_cast<uint64_t>(v), 8);
}
float F32(ByteReader& r) {
    return std::bit_cast<float>(static_cast<uint32_t>(r.Fixed(4)));
}
double F64(ByteReader& r) {
    return std::bit_cast<double>(r.Fixed(8));
}

// Run-length coding: (count, value) pairs over equal neighbours.
template <typename T, typename Write>
void WriteRuns(ByteWriter& w, const std::vector<T>& values, Write write) {
    // The pairs are collected first because their number goes ahead of them. Frame times 0.5, 0.5,
    // 0.25 become the number 2, then (2, 0.5) and (1, 0.25).
    std::vector<std::pair<uint32_t, T>> runs;
    for (const T& v : values) {
        if (!runs.empty() && runs.back().second == v)
            ++runs.back().first;
        else
            runs.emplace_back(1, v);
    }
    Fixed(w, runs.size(), 4);
    for (const auto& [count, v] : runs) {
        Fixed(w, count, 4);
        write(v);
    }
}

// Reads (count, value) pairs that must add up to `frames`; `read` returns
// false for a bad value, with `error` set.
template <typename T, typename Read>
bool ReadRuns(ByteReader& r, size_t frames, const char* what, std::vector<T>& out, Read read,
              std::string& error) {
    const uint64_t runs = r.Fixed(4);
    if (r.failed()) return false;
    // A stretch covers at least one frame, so more stretches than frames can never add up.
    if (runs > frames) {
        error = std::string("the ") + what + " claim " + std::to_string(runs) + " stretches for " +
                std::to_string(frames) + " frames";
        return false;
    }
    out.reserve(frames);
    for (uint64_t i = 0; i < runs; ++i) {
        const uint64_t count = r.Fixed(4);
        T value{};
        if (!read(value)) return false;
        if (r.failed()) return false;
        // Keeps out.size() at or below `frames`, so the subtraction cannot wrap. With 7 of 10
        // frames read, a count of 3 fits and 4 is refused.
        if (count == 0 || count > frames - out.size()) {
            error = std::string("the ") + what + " do not add up to the run's " +
                    std::to_string(frames) + " frames";
            return false;
        }
        out.insert(out.end(), count, value);
    }
    // The stretches may also end early: counts of 4 and 5 leave a run of 10 frames one short.
    if (out.size() != frames) {
        error = std::string("the ") + what + " cover " + std::to_string(out.size()) + " of the " +
                std::to_string(frames) + " frames";
        return false;
    }
    return true;
}

}  // namespace

uint64_t CourseIdentity(const CourseModel& course) {
    return Fnv1a64(WriteCourseStream(course));
}

std::string CourseIdText(uint64_t id) {
    // Sixteen hex digits and the closing zero; 255 reads as 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
    return text;
}

std::vector<uint8_t> EncodeRun(const Run& run) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    for (uint8_t b : kMagic) w.U8(b);
    Fixed(w, kFormatVersion, 2);
    Fixed(w, run.simulationVersion, 4);
    Fixed(w, run.courseId, 8);
    Fixed(w, run.seed, 4);
    Fixed(w, static_cast<uint32_t>(run.screenWidth), 2);
    Fixed(w, static_cast<uint32_t>(run.screenHeight), 2);
    F64(w, run.startTime);
    F64(w, run.startPhysicsTime);
    Fixed(w, run.tapFrame, 4);
    // This one count stands for both lists, so `pointer` must hold as many entries as
    // `frameDeltas`; DecodeRun refuses the run otherwise.
    Fixed(w, run.frameDeltas.size(), 4);
    WriteRuns(w, run.frameDeltas, [&](float d) { F32(w, d); });
    WriteRuns(w, run.pointer, [&](const PointerSample& p) {
        w.U8(p.flags);
        F32(w, p.x);
        F32(w, p.y);
    });
    return out;
}

std::optional<Run> DecodeRun(std::span<const uint8_t> bytes, std::string& error) {
    ByteReader r(bytes);
    const char* truncated = "the run file is truncated";
    uint8_t magic[4] = {};
    if (!r.Copy(magic, 4) || !std::equal(magic, magic + 4, kMagic)) {
        error = "not a run file (it does not start with \"DGRN\")";
        return std::nullopt;
    }
    // Read and judged before the other fields, since their layout depends on it.
    const uint64_t format = r.Fixed(2);
    if (r.failed()) return error = truncated, std::nullopt;
    if (format != kFormatVersion) {
        error = "run file format " + std::to_string(format) + " is not the format " +
                std::to_string(kFormatVersion) + " this game reads";
        return std::nullopt;
    }
    Run run;
    run.simulationVersion = static_cast<uint32_t>(r.Fixed(4));
    if (r.failed()) return error = truncated, std::nullopt;
    if (run.simulationVersion != kSimulationVersion) {
        error = "the run was recorded with simulation version " +
                std::to_string(run.simulationVersion) + "; this game plays version " +
                std::to_string(kSimulationVersion) + ", so it would not play the same";
        return std::nullopt;
    }
    run.courseId = r.Fixed(8);
    run.seed = static_cast<uint32_t>(r.Fixed(4));
    run.screenWidth = static_cast<int>(r.Fixed(2));
    run.screenHeight = static_cast<int>(r.Fixed(2));
    run.startTime = F64(r);
    run.startPhysicsTime = F64(r);
    run.tapFrame = static_cast<uint32_t>(r.Fixed(4));
    const uint64_t frames = r.Fixed(4);
    // One test covers the eight reads above, so none of their values may be used before it.
    if (r.failed()) return error = truncated, std::nullopt;
    if (run.screenWidth < 1 || run.screenHeight < 1) {
        error = "the run's screen size " + std::to_string(run.screenWidth) + "x" +
                std::to_string(run.screenHeight) + " is empty";
        return std::nullopt;
    }
    // A clock this far on would have lost the precision the game runs on.
    auto clockOk = [](double t) { return std::isfinite(t) && t >= 0 && t < 1e7; };
    // Physics time may run ahead of frame time by at most 1 s: with a start time of 5, 5.5 passes
    // and 6.5 is refused.
    if (!clockOk(run.startTime) || !clockOk(run.startPhysicsTime) ||
        run.startPhysicsTime > run.startTime + 1) {
        error = "the run's start clock is not a time the game can have";
        return std::nullopt;
    }
    // Must come before ReadRuns, which reserves room for this many entries: a four-byte count
    // could otherwise ask for billions.
    if (frames == 0 || frames > kMaxRunFrames) {
        error = "the run has " + std::to_string(frames) + " frames; a run has 1 to " +
                std::to_string(kMaxRunFrames);
        return std::nullopt;
    }
    if (run.tapFrame >= frames) {
        error = "the run starts at frame " + std::to_string(run.tapFrame) + " of its " +
                std::to_string(frames);
        return std::nullopt;
    }
    // On a failed read this returns true with `error` untouched, and ReadRuns then stops on
    // failed(). The range test is written as a negation so that NaN is refused as well.
    auto readDelta = [&](float& d) {
        d = F32(r);
        if (!r.failed() && !(std::isfinite(d) && d >= 0 && d <= 1)) {
            error = "a frame of the run lasts " + std::to_string(d) + " s (0 to 1 s allowed)";
            return false;
        }
        return true;
    };
    auto readPointer = [&](PointerSample& p) {
        p.flags = r.U8();
        p.x = F32(r);
        p.y = F32(r);
        if (r.failed()) return true;  // reported as truncation
        if (p.flags & ~kKnownFlags) {
            error = "a pointer sample of the run has unknown flags";
            return false;
        }
        if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e6f &&
              std::fabs(p.y) < 1e6f)) {
            error = "a pointer sample of the run lies off any screen";
            return false;
        }
        return true;
    };
    // An empty `error` after a failed ReadRuns means truncation, so text left over from the caller
    // must not survive to this point.
    error.clear();
    if (!ReadRuns(r, frames, "frame times", run.frameDeltas, readDelta, error) ||
        !ReadRuns(r, frames, "pointer samples", run.pointer, readPointer, error)) {
        if (error.empty()) error = truncated;
        return std::nullopt;
    }
    if (r.remaining()) {
        error = "the run file has " + std::to_string(r.remaining()) + " bytes after the run";
        return std::nullopt;
    }
    // Summed in double, as up to 216,000 additions in float would gather a far larger rounding
    // error.
    double seconds = 0;
    for (float d : run.frameDeltas) seconds += d;
    // Frame times are floats: an hour of 1/60 s frames adds up to a hair over
    // 3,600 s, which is still an hour. The slack is far below one frame.
    if (seconds > kMaxRunSeconds + kRunSecondsSlack) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "the run lasts %.2f s of game time; a run lasts at most %d s", seconds,
                      static_cast<int>(kMaxRunSeconds));
        error = text;
        return std::nullopt;
    }
    return run;
}

std::optional<Run> ReadRunFile(const std::string& path, std::string& error) {
    // The size cap leaves ample room: with no two frames alike, 216,000 frames take 8 bytes each
    // for times and 13 for pointer samples, about 4.5 MB.
    auto content = ReadWholeFile(path, kMaxRunFileBytes, error, "run file");
    if (!content) return std::nullopt;
    auto run =
        DecodeRun({reinterpret_cast<const uint8_t*>(content->data()), content->size()}, error);
    if (!run) error = path + ": " + error;
    return run;
}

bool WriteRunFile(const std::string& path, const Run& run, std::string& error) {
    std::vector<uint8_t> bytes = EncodeRun(run);
    return WriteWholeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, error);
}

}  // namespace dg
