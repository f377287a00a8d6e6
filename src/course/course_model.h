#pragma once
#include <cstdint>
#include <optional>

#include "course/course_layer_model.h"
#include "course/grid.h"

namespace dg {

class Entities;

// A course as data: four equally sized grids of entity ids, a fight flag and
// a time limit. Members may be missing when a stored course lacked them;
// Validate rejects such a course.
class CourseModel {
  public:
    static constexpr int WIDTH = 80;
    static constexpr int HEIGHT = 360;
    static constexpr int MAX_DURATION = 120;  // this value or more: no time limit
    static constexpr int MIN_DURATION = 5;
    static constexpr int DURATION_STEP = 5;
    static constexpr int MEDIUM_DURATION = 15;

    CourseModel() = default;  // every member missing
    CourseModel(Grid ground, Grid above, Grid rail, Grid clamp);
    CourseModel(int width, int height);

    // Size of the ground layer's grid (0 when it is missing).
    int Width() const;
    int Height() const;

    // Rows yStart to yEnd - 1 as a new course of the same width; the fight flag
    // and duration are not carried. The range is clamped to the course.
    CourseModel GetSection(int yStart, int yEnd) const;

    // Whether the course can be used; clears every cell whose id the catalog
    // does not know. Stored courses come from other players, so every member
    // is checked before it is read.
    bool Validate(const Entities& entities);
    // The reason Validate would reject the course, or empty when it is usable.
    const char* InvalidReason() const;

    // The default new course: start and finish on the ground layer, 45 s.
    static CourseModel CreateEmpty();

    bool operator==(const CourseModel&) const = default;

    // Declaration order is the stored order.
    std::optional<CourseLayerModel> groundLayer;
    std::optional<CourseLayerModel> aboveLayer;
    std::optional<Grid> railLayer;
    std::optional<Grid> railClamp;
    bool isFight = false;
    int32_t duration = 0;
};

}  // namespace dg
