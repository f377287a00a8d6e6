#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "course/course_model.h"

namespace dg {

class Entities;

// A rectangle of cells: columns x to x + width - 1, rows y to y + height - 1.
struct CellBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// RGB pixels, rows top first.
struct CoursePicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// The smallest box holding every cell that is not empty in any layer
// (empty when the course has nothing on it).
CellBox UsedCells(const CourseModel& course);

// The course drawn `scale` pixels per cell: terrain in the catalog's
// colours, objects as outlined footprints with a solid anchor cell, y up.
// Only the cells of `box` are drawn (the whole grid when it is empty); an
// object anchored outside it shows the part of its footprint inside.
CoursePicture RenderCoursePicture(const CourseModel& course, const Entities& entities, int scale,
                                  CellBox box = {});

// Writes the whole course as a PNG file.
bool RenderCoursePng(const CourseModel& course, const Entities& entities, int scale,
                     const std::string& path, std::string& error);

}  // namespace dg
