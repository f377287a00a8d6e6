#pragma once
#include "platform/render/mesh.h"

namespace dg {

// A copy of `mesh` for drawing with its axis-aligned rectangles (pairs of
// triangles that make one) joined into as few larger rectangles as keep the
// same area, colour and texture mapping: a software rasteriser pays for
// every triangle however small. The triangles must tile without overlapping
// (a terrain's fill), since joined rectangles are drawn after the rest.
// Rectangles join only within one plane, so the copy draws the same under
// any camera; what is not a rectangle is kept as it is.
Mesh MergedRectangles(const Mesh& mesh);

}  // namespace dg
