#pragma once
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

namespace dg {

// A flat rectangle with rounded corners, drawn as triangles; without a top
// it has square upper corners (a tab that joins what lies above it).
class RoundRectGraphic : public Graphic {
  public:
    static constexpr int ARC_POINTS = 20;

    int radius = 16;  // interface units
    bool hasTop = true;

    struct Shape {
        std::vector<Vec2> vertices;       // 92: bands, then the four corner arcs
        std::vector<uint32_t> triangles;  // three indices per triangle
    };
    // The shape for a rectangle in the element's own space.
    static Shape Build(const Rect& rect, float radius, bool hasTop);

    void Populate(UIMesh& mesh, const UIVisit& visit) override;
};

}  // namespace dg
