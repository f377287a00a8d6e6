#include "driving/course_area.h"

#include <algorithm>
#include <cstdint>

#include "course/course.h"
#include "course/course_section.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/ref.h"
#include "platform/scene.h"

namespace dg::driving {

namespace {

// A margin past the walls, so that nothing is removed while still in view of them.
constexpr float kMargin = 20;

struct Area {
    bool bounded = false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
};

Area Measure(const Course* course) {
    Area area;
    if (!course) return area;
    area.bounded = true;
    // The course's own invisible walls stand at x -30 and width + 40, and at y -50.
    area.minX = -30 - kMargin;
    area.maxX = static_cast<float>(course->Width()) + 40 + kMargin;
    area.minY = -50 - kMargin;
    float top = 0;
    auto reach = [&top](const CourseSection* s) {
        if (s) top = std::max(top, s->node().WorldPosition().y + static_cast<float>(s->Height()));
    };
    for (const CourseSection* s : course->sections()) reach(s);
    reach(course->bossSection());
    area.maxY = top + kMargin;
    return area;
}

// Measured once per frame and physics step: the boss band moves, the rest
// does not. The course is held by a weak reference, so a cache never
// outlives its course. One per scene.
struct AreaCache {
    Ref<Course> course;
    int64_t frame = -1;
    double time = -1;
    Area area;
};

const Area& CurrentArea() {
    static const Area none;
    Scene* current = Scene::Current();
    if (!current) return none;
    AreaCache& c = current->Local<AreaCache>();
    const bool fresh = c.frame == GameClock::FrameCount() && c.time == GameClock::TimePrecise() &&
                       (!c.area.bounded || c.course);
    if (!fresh) {
        Course* found = c.course ? c.course.get() : current->FindFirst<Course>();
        c.course = Ref<Course>(found);
        c.area = Measure(found);
        c.frame = GameClock::FrameCount();
        c.time = GameClock::TimePrecise();
    }
    return c.area;
}

}  // namespace

bool InsideCourseArea(Vec2 p) {
    const Area& a = CurrentArea();
    return !a.bounded || (p.x >= a.minX && p.x <= a.maxX && p.y >= a.minY && p.y <= a.maxY);
}

float LengthInsideCourseArea(Vec2 from, Vec2 direction, float length) {
    const Area& a = CurrentArea();
    if (!a.bounded || !InsideCourseArea(from)) return length;
    // The nearest side of the box that the ray leaves through.
    auto exit = [&length](float p, float d, float low, float high) {
        if (d > 0) length = std::min(length, (high - p) / d);
        if (d < 0) length = std::min(length, (low - p) / d);
    };
    exit(from.x, direction.x, a.minX, a.maxX);
    exit(from.y, direction.y, a.minY, a.maxY);
    return std::max(length, 0.0f);
}

}  // namespace dg::driving
