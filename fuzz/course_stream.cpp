// Course streams come from other players: the reader must survive anything.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "course/course_stream.h"
#include "course/entities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (dg::Entities::Initialize(), true);
    (void)ready;
    auto read = dg::ReadCourseStream(std::span(data, size));
    if (!read) return 0;
    // Whatever was read writes back and reads again to the same course.
    auto again = dg::ReadCourseStream(dg::WriteCourseStream(*read.value));
    if (!again || !(*again.value == *read.value)) std::abort();
    read.value->Validate(*dg::Entities::entities);
    return 0;
}
