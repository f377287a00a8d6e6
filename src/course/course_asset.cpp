/*
 * Decodes a stored course on first use and keeps the result, falling back to an empty course that
 * is kept as well, so a failed read is not retried.
 */
#include "course/course_asset.h"

#include "platform/log.h"

namespace dg {

const CourseModel& CourseAsset::Load() {
    if (_cacheCourse) return *_cacheCourse;
    if (!_data.empty()) {
        StreamResult<CourseModel> result = ReadCourseStream(_data);
        if (result) {
            _cacheCourse = std::move(result.value);
            return *_cacheCourse;
        }
        Log::Warning("Course " + id + " could not be read: " + result.error);
    }
    _cacheCourse = CourseModel::CreateEmpty();
    return *_cacheCourse;
}

void CourseAsset::Save(const CourseModel& course) {
    isFight = course.isFight;
    _data = WriteCourseStream(course);
    // Dropped so that the next Load decodes the new bytes.
    _cacheCourse.reset();
}

}  // namespace dg
