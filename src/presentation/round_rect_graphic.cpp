/*
 * Builds a rounded rectangle as triangles and draws it in one flat colour. Build lays out the
 * vertices in the element's own space, bands first and arcs after, and Populate maps each triangle
 * to pixels for the mesh. Triangles name vertices by fixed numbers, so a change to ARC_POINTS or
 * to the vertex order needs those numbers changed too.
 */
#include "presentation/round_rect_graphic.h"

#include <cmath>

#include "platform/ui/canvas_walk.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_mesh.h"

namespace dg {

RoundRectGraphic::Shape RoundRectGraphic::Build(const Rect& rect, float r, bool hasTop) {
    const float x0 = rect.x, x1 = rect.xMax(), y0 = rect.y, y1 = rect.yMax();
    const float rt = hasTop ? r : 0;
    Shape s;
    auto& v = s.vertices;
    auto& t = s.triangles;
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c) { t.insert(t.end(), {a, b, c}); };

    // Middle band 0-3, top band 4-7, bottom band 8-11.
    v.insert(v.end(), {{x0, y0 + r}, {x0, y1 - rt}, {x1, y1 - rt}, {x1, y0 + r}});
    tri(0, 1, 2);
    tri(2, 3, 0);
    // Added even without a top, so that the bottom band still starts at 8 and the arcs at 12.
    v.insert(v.end(), {{x0 + r, y1 - r}, {x0 + r, y1}, {x1 - r, y1}, {x1 - r, y1 - r}});
    if (hasTop) {
        tri(4, 5, 6);
        tri(6, 7, 4);
    }
    v.insert(v.end(), {{x0 + r, y0 + r}, {x0 + r, y0}, {x1 - r, y0}, {x1 - r, y0 + r}});
    tri(8, 9, 10);
    tri(10, 11, 8);

    // Corner arcs: 12-31 bottom left, 32-51 bottom right, 52-71 top left, 72-91 top right.
    auto point = [&](Vec2 c, float degrees) {
        v.push_back(c + Vec2{std::cos(degrees * kDeg2Rad), std::sin(degrees * kDeg2Rad)} * r);
    };
    // Dividing by 21 leaves out both ends of the quarter circle, which the bands already supply:
    // here the angles run from about -94.3 to -175.7 degrees.
    for (int i = 1; i <= ARC_POINTS; ++i)
        point({x0 + r, y0 + r}, -(1 + static_cast<float>(i) / (ARC_POINTS + 1)) * 90);
    for (int i = 1; i <= ARC_POINTS; ++i)
        point({x1 - r, y0 + r}, -(static_cast<float>(i) / (ARC_POINTS + 1)) * 90);
    for (int i = 1; i <= ARC_POINTS; ++i)
        point({x0 + r, y1 - r}, (1 + static_cast<float>(i) / (ARC_POINTS + 1)) * 90);
    for (int i = 1; i <= ARC_POINTS; ++i)
        point({x1 - r, y1 - r}, (static_cast<float>(i) / (ARC_POINTS + 1)) * 90);

    // Each corner is a fan around its inner band vertex: 19 triangles between arc points, then two
    // joining the arc's ends to the bands. Here 12 meets 9 on the bottom edge and 31 meets 0 on
    // the left.
    for (uint32_t k = 13; k <= 31; ++k) tri(8, k - 1, k);
    tri(8, 9, 12);
    tri(8, 0, 31);
    for (uint32_t k = 32; k <= 50; ++k) tri(11, k, k + 1);
    tri(11, 3, 32);
    tri(11, 10, 51);
    if (hasTop) {
        for (uint32_t k = 52; k <= 70; ++k) tri(4, k, k + 1);
        tri(4, 5, 52);
        tri(4, 1, 71);
        for (uint32_t k = 72; k <= 90; ++k) tri(7, k, k + 1);
        tri(7, 2, 72);
        tri(7, 6, 91);
    }
    return s;
}

void RoundRectGraphic::Populate(UIMesh& mesh, const UIVisit& visit) {
    Color c = color.WithAlpha(color.a * visit.alpha);
    if (c.a <= 0) return;
    Shape s = Build(visit.rect, static_cast<float>(radius), hasTop);
    Vec2 white = UIAtlas::WhiteUV();
    Vec2 uvs[3] = {white, white, white};
    for (size_t i = 0; i + 2 < s.triangles.size(); i += 3) {
        Vec2 p[3] = {visit.toPixels.Apply(s.vertices[s.triangles[i]]),
                     visit.toPixels.Apply(s.vertices[s.triangles[i + 1]]),
                     visit.toPixels.Apply(s.vertices[s.triangles[i + 2]])};
        mesh.Fan(UIAtlas::texture(), p, uvs, 3, c);
    }
}

}  // namespace dg
