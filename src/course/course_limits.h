#pragma once
#include <cstddef>
#include <cstdint>

namespace dg {

// Courses come from other players, as stream bytes from the course server or
// as hand-written files: both are kept to sizes the game can build.
struct CourseLimits {
    // Longest side of a course grid, in cells.
    static constexpr int MAX_SIDE = 4096;
    // Most cells of one course grid.
    static constexpr int64_t MAX_CELLS = 4LL * 1024 * 1024;
    // Clamps a course section builds, the editor's limit: each becomes a
    // moving platform at run start, and more than the editor allows would
    // make a stored course slow to start. Later clamps are ignored.
    static constexpr int MAX_CLAMPS = 8;
    // Longest course stream read. A full 80 x 360 course is about 461 kB.
    static constexpr size_t MAX_STREAM_BYTES = 8u * 1024 * 1024;

    // Whether a grid of this size may be built (sides of 0 are legal sizes).
    static constexpr bool FitsGrid(int64_t width, int64_t height) {
        return width >= 0 && height >= 0 && width <= MAX_SIDE && height <= MAX_SIDE &&
               width * height <= MAX_CELLS;
    }
};

}  // namespace dg
