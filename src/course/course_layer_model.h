#pragma once
#include <cstdint>
#include <optional>

#include "course/grid.h"

namespace dg {

// One of the two drawn layers of a course: its grid plus the cached size that
// the stored form carries alongside it.
class CourseLayerModel {
  public:
    CourseLayerModel() = default;  // no grid (as read from a stream whose grid is null)
    explicit CourseLayerModel(Grid grid) : ids(std::move(grid)) {}
    CourseLayerModel(int width, int height) : ids(Grid(width, height)) {}

    // The cached size when non-zero, else the grid's own size, which is then cached.
    int Width() const;
    int Height() const;

    // The cached size is either unset or equal to the grid's size.
    bool CacheMatchesGrid() const;

    bool operator==(const CourseLayerModel&) const = default;

    std::optional<Grid> ids;
    // Cached dimensions; 0 means not computed yet. Mutable because reading the
    // size fills them, which the stored form then records.
    mutable int32_t _width = 0;
    mutable int32_t _height = 0;
};

}  // namespace dg
