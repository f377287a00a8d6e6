#pragma once
#include "platform/color.h"
#include "platform/math.h"
#include "platform/render/world_renderer.h"

namespace dg {

// A straight band between two points, as wide as `startWidth` at the first
// and `endWidth` at the second, its colour blending from one end to the other.
class LineRenderer : public WorldRenderer {
  public:
    Vec3 start, end;
    bool useWorldSpace = true;  // else the points are in the node's local space
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor, endColor;

    void SetPositions(Vec3 a, Vec3 b) {
        start = a;
        end = b;
    }
    void SetWidth(float w) { startWidth = endWidth = w; }
    void SetColor(Color c) { startColor = endColor = c; }

    void Submit(DrawList& list) override;
};

}  // namespace dg
