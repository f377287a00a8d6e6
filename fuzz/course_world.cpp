// Arbitrary bytes through the course decoder, validation and the course
// world: whatever decodes and validates must build, step and dispose.
#include <cstddef>
#include <cstdint>
#include <span>

#include "course/course.h"
#include "course/course_stream.h"
#include "course/course_templates.h"
#include "course/entities.h"
#include "platform/game_clock.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dg;
    static bool ready = [] {
        static Entities table;
        RegisterCourseTemplates(table);
        Entities::Register(&table);
        Entities::Initialize();
        Log::SetQuiet(true);
        return true;
    }();
    (void)ready;
    LogCapture quiet;
    StreamResult<CourseModel> read = ReadCourseStream(std::span<const uint8_t>(data, size));
    if (!read) return 0;
    CourseModel model = std::move(*read.value);
    if (!model.Validate(*Entities::entities)) return 0;
    // Keep runs short: huge grids are legal but only slow the search down.
    if (static_cast<int64_t>(model.Width()) * model.Height() > 80 * 2000) return 0;
    GameClock::Reset();
    Scene scene;
    Loop loop(scene);
    Course* course = Course::Create(model);
    course->ClearEditorWidget();
    course->Activate();
    for (int i = 0; i < 3; ++i) loop.Frame(1.0f / 30);
    course->Dispose();
    loop.Frame(1.0f / 30);
    return 0;
}
