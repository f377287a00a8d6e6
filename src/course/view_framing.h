#pragma once
#include "platform/behaviour.h"
#include "platform/math.h"

namespace dg {

class Course;

// A world rectangle in course units.
struct WorldRect {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    float width() const { return maxX - minX; }
    float height() const { return maxY - minY; }
    Vec2 centre() const { return {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f}; }
};

// What an orthographic view shows: its centre and half its height.
struct ViewFrame {
    Vec2 centre;
    float size = 0;
};

// How the course viewer frames a course. The world is what was built (for
// a fight course the bands reach far past the model's height), and the view
// may zoom out until the whole of it shows.
namespace ViewFraming {

// Sea kept around the built world, in cells.
constexpr float MARGIN = 4;

// The sections' rectangles together (the boss band where it hovers now),
// widened by the margin.
WorldRect BuiltWorld(const Course& course);
// The start pad's centre, or the bottom middle of the course without one.
Vec2 StartPoint(const Course& course);

// The size that shows all of `world` on a screen of `aspect` (width / height).
float WholeWorldSize(const WorldRect& world, float aspect);
// The whole width in view, the start a quarter of the way up, kept in the world.
ViewFrame Opening(const WorldRect& world, Vec2 start, float aspect);
// No larger than the whole world; on each axis inside the world, or centred
// on it when the view is wider than the world.
ViewFrame KeepInWorld(ViewFrame view, const WorldRect& world, float aspect);

}  // namespace ViewFraming

// On the viewer's camera, after its controller: opens framed on the start and
// keeps the view inside the built world at every late tick.
class CourseViewFraming : public Behaviour {
  public:
    CourseViewFraming() { _hooks = kLateHook; }
    const Course* course = nullptr;

    void OnLateFrame() override;

  private:
    bool _opened = false;
};

}  // namespace dg
