#pragma once
#include <cstdint>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/mat4.h"

namespace dg {

// One draw call: a run of indices in BatchedFrame::indices that share the
// texture, material, wrap mode and clip of `command`.
struct DrawBatch {
    uint32_t command = 0;  // index into DrawList::commands(), the first of the run
    uint32_t firstIndex = 0, indexCount = 0;
    bool opaqueVertices = true;  // every command in it has opaque vertex colours
};

struct BatchedFrame {
    std::vector<uint32_t> indices;  // the frame's triangles, in draw order
    std::vector<DrawBatch> batches;
};

// Puts a frame's commands in draw order and merges them into few draw calls.
// Commands whose bounds do not overlap may trade places so that those with
// the same texture and material meet, as a UI screen of rows of panels,
// icons and labels would otherwise change texture at every quad; where
// bounds overlap, the sorted order (space, layer, order, depth, submission)
// is kept. `reorderWorld` must be false under a perspective camera, where
// world bounds do not tell what overlaps on screen.
//
// With `worldView` (the camera's view-projection), world commands whose
// bounds lie wholly outside the view are left out: a course's terrain and
// background reach far past the screen, and a software rasteriser pays for
// every triangle it is given. `screenView` (pixels to clip space) does the
// same for the interface: panels slid off screen, rows scrolled away.
void BuildBatches(const DrawList& list, BatchedFrame& out, bool reorderWorld = true,
                  const Mat4* worldView = nullptr, const Mat4* screenView = nullptr);

}  // namespace dg
