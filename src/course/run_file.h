#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dg {

class CourseModel;

// Bumped whenever a change to the car, the pieces or the loop can change
// what a run does: stored runs of an older simulation are refused, not
// replayed into a different outcome.
constexpr uint32_t kSimulationVersion = 1;

// The pointer as one frame saw it, in screen pixels (origin bottom left).
struct PointerSample {
    enum Flags : uint8_t {
        HELD = 1,       // left button or first finger down
        TOUCH = 2,      // a finger rather than a mouse
        START_KEY = 4,  // Space or Return went down this frame
        PRESENT = 8,    // there is a pointer at all (a mouse, or a finger down)
    };
    uint8_t flags = 0;
    float x = 0, y = 0;

    bool held() const { return flags & HELD; }
    bool touch() const { return flags & TOUCH; }
    bool present() const { return flags & PRESENT; }
    bool operator==(const PointerSample&) const = default;
};

// A run is its input: from the frame after the course was built for play up
// to the frame in which the run ended. The frames before `tapFrame` are the
// wait before the tap (hazards run on the clock from the build on); the run
// itself starts in `tapFrame`. Frame deltas and pointer samples are stored
// run-length coded; here they are one entry per frame.
struct Run {
    uint32_t simulationVersion = kSimulationVersion;
    uint64_t courseId = 0;  // CourseIdentity of the course as played
    uint32_t seed = 0;      // the shared random source, reseeded at the build
    int screenWidth = 720, screenHeight = 1280;
    // The game clock at the build: frame time and physics time.
    double startTime = 0, startPhysicsTime = 0;
    uint32_t tapFrame = 0;
    std::vector<float> frameDeltas;      // one per frame
    std::vector<PointerSample> pointer;  // one per frame

    size_t frames() const { return frameDeltas.size(); }
    bool operator==(const Run&) const = default;
};

// An hour at 60 frames per second: longer is no run a player made.
constexpr size_t kMaxRunFrames = 60 * 60 * 60;
// Nor more than an hour of game time (frames of up to 1 s would otherwise
// ask a replay for days of simulation).
constexpr double kMaxRunSeconds = 60 * 60;
// What the sum of float frame times may pass it by (float rounding).
constexpr double kRunSecondsSlack = 0.01;
constexpr size_t kMaxRunFileBytes = 16 * 1024 * 1024;

// A hash (64-bit FNV-1a) of the course's stream bytes: a run recorded on one
// course is refused on another.
uint64_t CourseIdentity(const CourseModel& course);

std::vector<uint8_t> EncodeRun(const Run& run);
// Reads a run from untrusted bytes. Nothing, with `error` saying what is
// wrong (not a run, truncated, another format or simulation version, bad
// values), when the bytes are no usable run.
std::optional<Run> DecodeRun(std::span<const uint8_t> bytes, std::string& error);
// Reads the file at `path`; the message names the path.
std::optional<Run> ReadRunFile(const std::string& path, std::string& error);
bool WriteRunFile(const std::string& path, const Run& run, std::string& error);

// The course's identity as text ("0123456789abcdef"), for messages.
std::string CourseIdText(uint64_t id);

}  // namespace dg
