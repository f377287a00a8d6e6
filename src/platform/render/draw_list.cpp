/*
 * Gathers a frame's triangles into shared vertex and index arrays, with a list of commands that
 * each name their index range. Add does the appending and AddQuad goes through it; commands stay
 * stored in submission order, and sorting returns a separate list of positions. Counting batches
 * runs the batch builder on the list and keeps only the number.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <numeric>

#include "platform/render/batcher.h"

namespace dg {

namespace {
uint8_t Byte(float v) {
    // Adding 0.5 rounds to the nearest step, so 0.5 becomes 128; clamping first keeps the cast in
    // range, so 1.2 gives 255.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

DrawVertex MakeVertex(Vec3 p, Vec2 uv, Color c) {
    return {p.x, p.y, p.z, uv.x, uv.y, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

void DrawList::Clear() {
    _vertices.clear();
    _indices.clear();
    _commands.clear();
    _sequence = 0;
}

void DrawList::Add(const DrawCommand& command, const DrawVertex* vertices, size_t vertexCount,
                   const uint32_t* indices, size_t indexCount) {
    // Taken before the insert, so that the caller's indices can be shifted to their own vertices:
    // with 8 already stored, index 2 becomes 10.
    uint32_t base = static_cast<uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
    DrawCommand c = command;
    c.firstIndex = static_cast<uint32_t>(_indices.size());
    c.indexCount = static_cast<uint32_t>(indexCount);
    c.sequence = _sequence++;
    // Tests the rounded byte, so an alpha of 0.999 counts as full.
    c.opaqueVertices = std::all_of(vertices, vertices + vertexCount,
                                   [](const DrawVertex& v) { return v.a == 255; });
    for (size_t i = 0; i < indexCount; ++i) _indices.push_back(base + indices[i]);
    _commands.push_back(c);
}

void DrawList::AddQuad(const DrawCommand& command, const Vec2 corners[4], float z,
                       const Vec2 uvs[4], Color color) {
    DrawVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = MakeVertex({corners[i], z}, uvs[i], color);
    static const uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    Add(command, v, 4, kQuad, 6);
}

std::vector<uint32_t> DrawList::SortedOrder() const {
    std::vector<uint32_t> order(_commands.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t ia, uint32_t ib) {
        const DrawCommand& a = _commands[ia];
        const DrawCommand& b = _commands[ib];
        if (a.space != b.space) return a.space == DrawSpace::World;
        if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
        if (a.order != b.order) return a.order < b.order;
        // Depth counts only in the world; screen commands of equal layer and order keep their
        // submission order.
        if (a.space == DrawSpace::World && a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    });
    return order;
}

int DrawList::CountBatches() const {
    BatchedFrame frame;
    BuildBatches(*this, frame);
    return static_cast<int>(frame.batches.size());
}

}  // namespace dg
