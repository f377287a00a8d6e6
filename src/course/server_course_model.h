#pragma once
#include <optional>
#include <string>

#include "course/course_model.h"
#include "course/stream_text.h"

namespace dg {

// A course record of the course server; `data` is the course's text form.
class ServerCourseModel {
  public:
    // The course, or nothing when `data` is not base64 of a course stream.
    // The text comes from other players: callers validate the result.
    std::optional<CourseModel> Load() const;
    void Save(const CourseModel& course);
    static std::string SaveToString(const CourseModel& course);

    template <class T>
    static std::string ObjectToString(const T& value) {
        return dg::ObjectToString(value);
    }
    template <class T>
    static std::optional<T> StringToObject(std::string_view text) {
        return dg::StringToObject<T>(text).value;
    }

    int id = -1;
    std::string name;
    std::string data;
    int ownerId = 0;
};

}  // namespace dg
