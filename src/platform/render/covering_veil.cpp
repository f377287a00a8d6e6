/*
 * Searches the batches in draw order for the first translucent, single-coloured quad that covers
 * the whole view. Cheap tests on the command and index count come first, then the vertex colours,
 * then the projected geometry. The result carries the batch's index and its combined colour, or
 * the default index of -1 when the search ends without a match.
 */
#include "platform/render/covering_veil.h"

#include <algorithm>

namespace dg {

namespace {
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether the batch is one quad (as DrawList::AddQuad lays it out), convex,
// that holds the whole clip square, so that every pixel of the view lies
// under it, whichever way it is turned.
bool CoversView(const DrawList& list, const BatchedFrame& frame, const DrawBatch& batch,
                const Mat4& view) {
    const uint32_t* idx = &frame.indices[batch.firstIndex];
    // Requires the index pattern 0,1,2, 0,2,3; the sixth index then supplies the fourth corner.
    if (idx[3] != idx[0] || idx[4] != idx[2]) return false;
    Vec2 corner[4];
    const uint32_t order[4] = {idx[0], idx[1], idx[2], idx[5]};
    for (int k = 0; k < 4; ++k) {
        const DrawVertex& v = list.vertices()[order[k]];
        float o[4];
        view.Apply({v.x, v.y, v.z}, o);
        // A corner with w at or below zero has no usable position after the divide.
        if (o[3] <= 0) return false;
        corner[k] = {o[0] / o[3], o[1] / o[3]};
    }
    float turn = Cross(corner[0], corner[1], corner[2]);
    if (turn == 0) return false;
    // Normalises the winding: corners (-1,-1), (1,-1), (1,1) give turn 4, so side is 1; a mirrored
    // quad gets -1.
    const float side = turn > 0 ? 1.0f : -1.0f;
    for (int k = 0; k < 4; ++k) {
        Vec2 a = corner[k], b = corner[(k + 1) % 4], c = corner[(k + 2) % 4];
        if (side * Cross(a, b, c) <= 0) return false;  // not convex
        // Zero is accepted, so a quad ending exactly at the view's border still covers it.
        for (Vec2 p : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}})
            if (side * Cross(a, b, p) < 0) return false;
    }
    return true;
}

bool OneVertexColour(const DrawList& list, const BatchedFrame& frame, const DrawBatch& batch) {
    const DrawVertex& first = list.vertices()[frame.indices[batch.firstIndex]];
    for (uint32_t k = 1; k < batch.indexCount; ++k) {
        const DrawVertex& v = list.vertices()[frame.indices[batch.firstIndex + k]];
        if (v.r != first.r || v.g != first.g || v.b != first.b || v.a != first.a) return false;
    }
    return true;
}
}  // namespace

CoveringVeil FindCoveringVeil(const DrawList& list, const BatchedFrame& frame,
                              const Mat4& worldView,
                              const std::function<bool(const DrawCommand&, Color&)>& flatColour) {
    for (size_t i = 0; i < frame.batches.size(); ++i) {
        const DrawBatch& batch = frame.batches[i];
        const DrawCommand& c = list.commands()[batch.command];
        if (c.space != DrawSpace::World || c.hasClip) break;
        Color flat;
        // CoversView reads six indices unchecked, so this count test must precede it.
        if (batch.indexCount != 6 || !flatColour(c, flat)) continue;
        if (!OneVertexColour(list, frame, batch) || !CoversView(list, frame, batch, worldView))
            continue;
        const DrawVertex& v = list.vertices()[frame.indices[batch.firstIndex]];
        const Color colour{v.r / 255.0f * flat.r, v.g / 255.0f * flat.g, v.b / 255.0f * flat.b,
                           v.a / 255.0f * flat.a};
        // Fully transparent or opaque quads are passed over, and the search goes on behind them.
        if (colour.a <= 0 || colour.a >= 1) continue;
        return {static_cast<int>(i), colour};
    }
    return {};
}

}  // namespace dg
