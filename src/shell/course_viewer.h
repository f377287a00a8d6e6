#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "course/course_model.h"

namespace dg {

class Course;
class Scene;

// Decodes a course file in any of its three forms (see course_file.h) and
// validates it as the game does. Returns false
// (with a reason) when it cannot be decoded or is not valid.
bool LoadCourseFile(const std::vector<uint8_t>& bytes, CourseModel& model, std::string& error);

// What a built course holds: its sections; per layer, terrain kind and
// 20 x 20 section the vertex and triangle counts of the terrain mesh and
// the rim; the platforms; the objects by kind.
nlohmann::json SummarizeCourse(const Course& course);

// Headless: builds the course file at `path` in `scene` and prints its
// summary as JSON on `out`. Returns the process exit code.
int RunCourseViewerHeadless(Scene& scene, const std::string& path, std::string& out);

// Windowed: builds the course file at `path` into `scene` with a camera
// that pans by dragging and zooms with the wheel. Returns false with a
// reason when the file cannot be read.
bool BuildCourseViewerScene(Scene& scene, const std::string& path, std::string& error);

}  // namespace dg
