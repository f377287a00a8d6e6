#pragma once
#include <optional>

#include "course/view_framing.h"
#include "platform/math.h"

namespace dg {

class CourseModel;

// Where the editor's view goes when it opens and when the player asks to see
// the whole run: the toolbar and palette cover the bottom of the screen and
// the duration bar its top, so what must be seen is kept in the band between.
namespace EditViewFraming {

// The band left free, as fractions of the screen's height from its bottom.
constexpr float BAND_BOTTOM = 0.3f;
constexpr float BAND_TOP = 0.9f;
// A pad covers 8 x 8 cells from the cell that holds it; around its centre
// the framing keeps half a pad and a little sea.
constexpr int PAD_CELLS = 8;
constexpr float PAD_MARGIN = 6;
// Where the opening view puts the start, from the screen's bottom.
constexpr float OPENING_AT = 0.4f;

// The centre of the cells that hold `id` (the start or the finish pad).
std::optional<Vec2> PadCentre(const CourseModel& model, int id);
// The centre of a view of half-height `size` that shows `point` at `at` of
// the screen's height from its bottom.
Vec2 ShowAt(Vec2 point, float size, float at);
// The lowest a view's bottom edge must be allowed to go, so that a pad at
// `padY` can be brought above the toolbar at half-height `size`.
float LowestBottom(float padY, float size);
// The smallest view that shows both pads in the free band on a screen of
// `aspect` (width / height).
ViewFrame Fit(Vec2 start, Vec2 finish, float aspect);

}  // namespace EditViewFraming

}  // namespace dg
