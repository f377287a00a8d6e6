/*
 * Finds the pads on the course's ground layer and works out view centres and half-heights that
 * keep them clear of the bars.
 */
#include "editor/edit_view_framing.h"

#include <algorithm>
#include <cmath>

#include "course/course_model.h"
#include "course/grid.h"

namespace dg::EditViewFraming {

// Takes the middle of the matching cells' bounds: a lone cell at x 10 gives (10 + 10 + 8) / 2 =
// 14. No match leaves maxX at -1 and returns nothing.
std::optional<Vec2> PadCentre(const CourseModel& model, int id) {
    if (!model.groundLayer || !model.groundLayer->ids) return std::nullopt;
    const Grid& ground = *model.groundLayer->ids;
    int minX = model.Width(), minY = model.Height(), maxX = -1, maxY = -1;
    for (int x = 0; x < model.Width(); ++x) {
        for (int y = 0; y < model.Height(); ++y) {
            if (ground(x, y) != id) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return std::nullopt;
    return Vec2{static_cast<float>(minX + maxX + PAD_CELLS) / 2,
                static_cast<float>(minY + maxY + PAD_CELLS) / 2};
}

// At 0.4, the centre lies 0.2 x size above the point.
Vec2 ShowAt(Vec2 point, float size, float at) {
    return {point.x, point.y + size * (1 - 2 * at)};
}

float LowestBottom(float padY, float size) {
    return padY - PAD_MARGIN - 2 * BAND_BOTTOM * size;
}

ViewFrame Fit(Vec2 start, Vec2 finish, float aspect) {
    const float tall = std::abs(finish.y - start.y) + 2 * PAD_MARGIN;
    const float wide = std::abs(finish.x - start.x) + 2 * PAD_MARGIN;
    // The stricter direction wins; the floor on aspect prevents division by zero.
    const float size =
        std::max(tall / (2 * (BAND_TOP - BAND_BOTTOM)), wide / (2 * std::max(aspect, 0.01f)));
    return {ShowAt((start + finish) * 0.5f, size, (BAND_BOTTOM + BAND_TOP) / 2), size};
}

}  // namespace dg::EditViewFraming
