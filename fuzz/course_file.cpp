// Course files come from players and hand editors in any of their three
// forms: the decoder must survive anything, and what it reads from JSON
// must write back to JSON that reads to the same course.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "course/course_file.h"
#include "course/entities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (dg::Entities::Initialize(), true);
    (void)ready;
    std::string_view content(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto course = dg::DecodeCourseFile(content, dg::Entities::entities, error);
    if (!course) return 0;
    std::string json =
        dg::EncodeCourseFile(*course, dg::CourseFormat::JSON, *dg::Entities::entities);
    auto again = dg::DecodeCourseFile(json, dg::Entities::entities, error);
    if (!again || !(*again == *course)) std::abort();
    return 0;
}
