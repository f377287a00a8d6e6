/*
 * Turns the line into one flat quad by moving each end half its width to either side of its
 * direction in the xy plane.
 */
#include "platform/render/line_renderer.h"

#include "platform/node.h"

namespace dg {

void LineRenderer::Submit(DrawList& list) {
    Vec3 a = start, b = end;
    if (!useWorldSpace) {
        Affine m = node().WorldMatrix();
        a = m.Apply(a);
        b = m.Apply(b);
    }
    Vec2 dir = (b.xy() - a.xy()).Normalized();
    if (dir.SqrLength() == 0) return;  // no direction: nothing to draw
    // For a line along +x the normal is (0, 1), so the corners run counter-clockwise from the
    // bottom left.
    Vec2 n{-dir.y, dir.x};
    Vec2 ha = n * (startWidth * 0.5f), hb = n * (endWidth * 0.5f);
    DrawVertex v[4] = {
        MakeVertex({a.xy() - ha, a.z}, {0, 0}, startColor),
        MakeVertex({b.xy() - hb, b.z}, {1, 0}, endColor),
        MakeVertex({b.xy() + hb, b.z}, {1, 1}, endColor),
        MakeVertex({a.xy() + ha, a.z}, {0, 1}, startColor),
    };
    static const uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    list.Add(Command(0, false, (a.z + b.z) * 0.5f), v, 4, kQuad, 6);
}

}  // namespace dg
