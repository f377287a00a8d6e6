#pragma once
#include <cstdint>
#include <vector>

#include "platform/color.h"
#include "platform/math.h"

namespace dg {

// Triangles in a node's local space, rebuilt by whoever owns them. Colours
// and texture coordinates are optional (white and 0 when missing); the
// triangles may wind either way, since nothing is culled.
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Color> colors;
    std::vector<Vec2> uv;
    std::vector<uint32_t> triangles;  // three vertex indices per triangle

    void Clear() {
        vertices.clear();
        colors.clear();
        uv.clear();
        triangles.clear();
    }
    // Every index names a vertex and the count is a multiple of three.
    bool Valid() const;
};

}  // namespace dg
