#pragma once
#include <string>

#include "course/course_asset.h"
#include "course/course_file.h"
#include "course/course_model.h"

namespace dg {

// A course file as the authoring hosts use it: the story course asset it
// stands for, its path and the form it is written in, which it keeps.
class CourseFileAsset {
  public:
    // Reads, decodes and validates the file. A missing file is a new course
    // when `missingIsNew` is set; its form then follows the name (".json":
    // JSON, ".b64", ".base64" and ".txt": base64, anything else: bytes).
    // False, with a reason naming the path, when the file cannot be read, is
    // no course or is not a valid one.
    bool Open(const std::string& path, bool missingIsNew, std::string& error);

    // Stores `course` in the asset and replaces the file with it, in the
    // file's own form, atomically. False, with a reason, when it cannot be
    // written (the file is then left as it was).
    bool Write(const CourseModel& course, std::string& error);

    // Whether `course` holds what the file holds: the same cells, fight flag
    // and limit (the size a layer caches does not count). Never for a file
    // not yet written.
    bool Holds(const CourseModel& course);

    // Whether the file exists (a new course has none until its first write).
    bool exists() const { return _exists; }
    const std::string& path() const { return _path; }
    CourseFormat format() const { return _format; }

    CourseAsset asset;

  private:
    std::string _path;
    CourseFormat _format = CourseFormat::BYTES;
    bool _exists = false;
};

// Whether two courses hold the same cells, fight flag and limit (the size a
// layer caches does not count).
bool SameCourse(const CourseModel& a, const CourseModel& b);

// The form a new file of this name is written in.
CourseFormat CourseFormatForName(const std::string& path);

}  // namespace dg
