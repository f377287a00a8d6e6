/*
 * Builds the layers of a course cell by cell and hands them over as a model. Terrain is painted
 * freely, while a placed object claims its whole footprint in a cover grid, which later painting,
 * erasing and placing on that layer respect. Placement calls return false and change nothing when
 * a rule refuses them, so a caller can simply try another spot.
 */
#include "content/course_painter.h"

#include <cmath>

#include "course/course_limits.h"
#include "course/entities.h"
#include "course/lost_objects.h"

namespace dg {

namespace {

// Calls `cell` for every cell whose centre lies within `radius` of (cx, cy).
template <class F>
void ForDisc(float cx, float cy, float radius, F cell) {
    // The box is rounded outwards and the centre test decides. With centre (5, 5) and radius 1 it
    // spans 4 to 6 each way, but only the four cells from (4, 4) to (5, 5) pass.
    int x0 = static_cast<int>(std::floor(cx - radius)),
        x1 = static_cast<int>(std::ceil(cx + radius));
    int y0 = static_cast<int>(std::floor(cy - radius)),
        y1 = static_cast<int>(std::ceil(cy + radius));
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius) cell(x, y);
        }
}

}  // namespace

CoursePainter::CoursePainter(int width, int height, const Entities& entities)
    : _width(width),
      _height(height),
      _entities(entities),
      _grids{Grid(width, height), Grid(width, height), Grid(width, height), Grid(width, height)},
      _cover{Grid(width, height), Grid(width, height)},
      _familyCounts(Entities::SLOT_COUNT, 0) {}

// Also serves as the bounds check before grids are indexed. A 10 by 10 course allows x 2 to 7 and
// y 1 to 8.
bool CoursePainter::Paintable(int x, int y) const {
    // The margin a course section's layers leave blank.
    return x >= 2 && x < _width - 2 && y >= 1 && y < _height - 1;
}

bool CoursePainter::Paint(int x, int y, int id) {
    const EntityInfo* e = _entities.Get(id);
    if (!e || e->Kind() != EntityKind::TERRAIN || !Paintable(x, y)) return false;
    // Must come before the cover lookup, as only these two layers have a cover grid.
    if (e->layer != EntityLayer::GROUND && e->layer != EntityLayer::ABOVE) return false;
    if (_cover[static_cast<int>(e->layer)](x, y)) return false;
    Mutable(e->layer)(x, y) = id;
    return true;
}

void CoursePainter::PaintDisc(float cx, float cy, float radius, int id) {
    ForDisc(cx, cy, radius, [&](int x, int y) { Paint(x, y, id); });
}

void CoursePainter::PaintRect(int x0, int y0, int x1, int y1, int id) {
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) Paint(x, y, id);
}

// Takes the ground or above layer only. Cells in the blank margin may be erased too, since the
// test is for the grid and not for Paintable.
void CoursePainter::Erase(int x, int y, EntityLayer layer) {
    if (!_grids[0].Contains(x, y) || _cover[static_cast<int>(layer)](x, y)) return;
    Mutable(layer)(x, y) = 0;
}

void CoursePainter::EraseDisc(float cx, float cy, float radius, EntityLayer layer) {
    ForDisc(cx, cy, radius, [&](int x, int y) { Erase(x, y, layer); });
}

// Gives 0 for cells under an object as well as for empty ones; Covered tells the two apart.
int CoursePainter::TerrainAt(int x, int y, EntityLayer layer) const {
    const Grid& g = _grids[static_cast<int>(layer)];
    if (!g.Contains(x, y)) return 0;
    const EntityInfo* e = _entities.Get(g(x, y));
    return e && e->Kind() == EntityKind::TERRAIN ? g(x, y) : 0;
}

bool CoursePainter::Covered(int x, int y, EntityLayer layer) const {
    int l = static_cast<int>(layer);
    return l < 2 && _cover[l].Contains(x, y) && _cover[l](x, y) != 0;
}

const PrefabEntityInfo* CoursePainter::Prefab(int id) const {
    const EntityInfo* e = _entities.Get(id);
    return e && e->Kind() == EntityKind::PREFAB ? static_cast<const PrefabEntityInfo*>(e) : nullptr;
}

void CoursePainter::Footprint(int id, int& width, int& height) const {
    width = height = 0;
    if (const PrefabEntityInfo* p = Prefab(id)) ObjectFootprint(*p, width, height);
}

bool CoursePainter::CanPlace(int id, int x, int y) const {
    const PrefabEntityInfo* p = Prefab(id);
    if (!p) return false;
    // A `max` of 0 or less means no cap. The count is shared by all ids of the same category.
    if (p->max > 0 && _familyCounts[static_cast<size_t>(p->categoryId)] >= p->max) return false;
    int w = 0, h = 0;
    ObjectFootprint(*p, w, h);
    // The paintable area is a rectangle, so testing two opposite corners covers the whole
    // footprint.
    if (w <= 0 || h <= 0 || !Paintable(x, y) || !Paintable(x + w - 1, y + h - 1)) return false;
    int l = static_cast<int>(p->layer);
    // Only other objects on the same layer block; terrain does not, because Place clears it.
    for (int i = x; i < x + w; ++i)
        for (int j = y; j < y + h; ++j)
            if (_cover[l](i, j)) return false;
    return true;
}

bool CoursePainter::Place(int id, int x, int y) {
    if (!CanPlace(id, x, y)) return false;
    const PrefabEntityInfo* p = Prefab(id);
    int w = 0, h = 0;
    ObjectFootprint(*p, w, h);
    int l = static_cast<int>(p->layer);
    for (int i = x; i < x + w; ++i)
        for (int j = y; j < y + h; ++j) {
            _grids[l](i, j) = 0;
            _cover[l](i, j) = 1;
        }
    // Only the lowest corner stores the id, and it is written after the loop, which zeroes that
    // cell too. A 3 by 2 object at (10, 5) covers x 10 to 12 and y 5 to 6, with its id at (10, 5).
    _grids[l](x, y) = id;
    ++_familyCounts[static_cast<size_t>(p->categoryId)];
    return true;
}

// Halves round away from zero: width 3 centred on 10 starts at lround(8.5) = 9. An id that is no
// prefab gets size 0 and is refused by Place.
bool CoursePainter::PlaceCentred(int id, float cx, float cy) {
    int w = 0, h = 0;
    Footprint(id, w, h);
    return Place(id, static_cast<int>(std::lround(cx - w / 2.0f)),
                 static_cast<int>(std::lround(cy - h / 2.0f)));
}

bool CoursePainter::PlaceRail(int x, int y) {
    if (!Paintable(x, y)) return false;
    Mutable(EntityLayer::RAIL)(x, y) = Entities::RAIL_SEGMENT;
    return true;
}

bool CoursePainter::PlaceClamp(int id, int x, int y) {
    const EntityInfo* e = _entities.Get(id);
    if (!e || e->Kind() != EntityKind::RAIL_CLAMP || !Paintable(x, y)) return false;
    // One clamp per cell, so a repeat call fails and does not use up the course's clamp allowance.
    if (_clamps >= CourseLimits::MAX_CLAMPS || _grids[3](x, y) != 0) return false;
    Mutable(EntityLayer::RAIL_CLAMP)(x, y) = id;
    ++_clamps;
    return true;
}

int CoursePainter::FamilyCount(int categoryId) const {
    if (categoryId < 0 || categoryId >= Entities::SLOT_COUNT) return 0;
    return _familyCounts[static_cast<size_t>(categoryId)];
}

// Only the four layer grids go into the model; cover and counts serve painting alone.
CourseModel CoursePainter::Take(bool isFight, int duration) const {
    CourseModel model(_grids[0], _grids[1], _grids[2], _grids[3]);
    model.isFight = isFight;
    model.duration = duration;
    return model;
}

}  // namespace dg
