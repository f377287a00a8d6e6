#pragma once
#include <functional>

#include "platform/color.h"
#include "platform/render/batcher.h"
#include "platform/render/draw_list.h"
#include "platform/render/mat4.h"

namespace dg {

// A veil: the first world batch that is one quad of one translucent colour
// over the whole view, turned or not. Drawing it blends every pixel of the frame once
// more; mixing its colour into the clear and into every batch drawn before
// it gives the same picture without that pass.
struct CoveringVeil {
    int batch = -1;  // index into BatchedFrame::batches, -1: none
    Color colour;    // straight alpha, 0 < a < 1
};

// `flatColour` tells whether a command draws one colour whatever its
// texture coordinates (and which: texture, tint and shader together), which
// only the backend knows. Only batches before any screen-space one count.
CoveringVeil FindCoveringVeil(const DrawList& list, const BatchedFrame& frame,
                              const Mat4& worldView,
                              const std::function<bool(const DrawCommand&, Color&)>& flatColour);

}  // namespace dg
