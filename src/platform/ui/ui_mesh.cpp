/*
 * Turns shapes into vertices and indices and gathers them until the texture, material or clip
 * changes. Such a change first flushes what was gathered under the old state, then alters the
 * pending command, so shapes reach the draw list in the order they were added. The destructor
 * flushes the last run, so the draw list must outlive the mesh.
 */
#include "platform/ui/ui_mesh.h"

#include <algorithm>

namespace dg {

namespace {
uint8_t Byte(float v) {
    // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps the cast
    // within 0 to 255.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

DrawVertex UIMesh::Vertex(Vec2 p, Vec2 uv, Color c) {
    return {p.x, p.y, 0, uv.x, uv.y, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

void UIMesh::SetClip(bool clipped, const Rect& clip) {
    // While clipping is off the rectangle is ignored, so differing unused rectangles do not split
    // a batch.
    bool same = clipped == _command.hasClip &&
                (!clipped || (clip.x == _command.clipX && clip.y == _command.clipY &&
                              clip.width == _command.clipW && clip.height == _command.clipH));
    if (same) return;
    Flush();
    _command.hasClip = clipped;
    _command.clipX = clipped ? clip.x : 0;
    _command.clipY = clipped ? clip.y : 0;
    _command.clipW = clipped ? clip.width : 0;
    _command.clipH = clipped ? clip.height : 0;
}

void UIMesh::SetMaterial(const Material* material) {
    if (material == _command.material) return;
    Flush();
    _command.material = material;
}

void UIMesh::Triangles(TextureId texture, const Vec2* points, const Vec2* uvs, size_t count,
                       const uint32_t* indices, size_t indexCount, Color color) {
    // A stray index would reach another element's vertices: drop the shape.
    for (size_t i = 0; i < indexCount; ++i)
        if (indices[i] >= count) return;
    Use(texture);
    // Taken after Use, which may flush and empty the vertices; indices count from the start of the
    // current command.
    uint32_t base = static_cast<uint32_t>(_vertices.size());
    for (size_t i = 0; i < count; ++i) _vertices.push_back(Vertex(points[i], uvs[i], color));
    // Leftover indices that do not make a whole triangle are ignored: 7 indices give two
    // triangles.
    for (size_t i = 0; i + 2 < indexCount; i += 3)
        for (size_t k = 0; k < 3; ++k) _indices.push_back(base + indices[i + k]);
}

void UIMesh::Use(TextureId texture) {
    if (texture == _command.texture) return;
    Flush();
    _command.texture = texture;
}

void UIMesh::Quad(TextureId texture, const Vec2 corners[4], const Vec2 uvs[4], Color color) {
    Use(texture);
    uint32_t base = static_cast<uint32_t>(_vertices.size());
    for (int i = 0; i < 4; ++i) _vertices.push_back(Vertex(corners[i], uvs[i], color));
    // Two triangles share the diagonal from corner 0 to corner 2 and keep the winding of the
    // corners.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _indices.push_back(base + i);
    ++_quads;
}

void UIMesh::Fan(TextureId texture, const Vec2* points, const Vec2* uvs, int count, Color color) {
    if (count < 3) return;
    Use(texture);
    uint32_t base = static_cast<uint32_t>(_vertices.size());
    for (int i = 0; i < count; ++i) _vertices.push_back(Vertex(points[i], uvs[i], color));
    // Each triangle joins point 0 to the next edge: 5 points give 0 1 2, 0 2 3 and 0 3 4.
    for (int i = 1; i + 1 < count; ++i) {
        _indices.push_back(base);
        _indices.push_back(base + i);
        _indices.push_back(base + i + 1);
    }
}

// Keeps the command's state, so later shapes go on with the same texture, material and clip. With
// no indices nothing is sent, which makes repeated calls harmless.
void UIMesh::Flush() {
    if (!_indices.empty())
        _list.Add(_command, _vertices.data(), _vertices.size(), _indices.data(), _indices.size());
    _vertices.clear();
    _indices.clear();
}

}  // namespace dg
