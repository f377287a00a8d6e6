/*
 * Turns a course into the text kept in `data` and back; unreadable text gives nothing, and the
 * reason is dropped.
 */
#include "course/server_course_model.h"

namespace dg {

std::optional<CourseModel> ServerCourseModel::Load() const {
    return dg::StringToObject<CourseModel>(data).value;
}

void ServerCourseModel::Save(const CourseModel& course) {
    data = SaveToString(course);
}

std::string ServerCourseModel::SaveToString(const CourseModel& course) {
    return dg::ObjectToString(course);
}

}  // namespace dg
