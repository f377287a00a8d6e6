/*
 * Works out what part of a course the viewer's camera shows. Each late frame measures the built
 * world afresh, takes the camera's current centre and size (or the opening view the first time),
 * limits them to that world and writes them back. The camera itself holds the view between frames.
 */
#include "course/view_framing.h"

#include <algorithm>

#include "course/course.h"
#include "course/course_layer.h"
#include "course/course_section.h"
#include "course/position_control.h"
#include "platform/node.h"
#include "platform/render/camera.h"

namespace dg {

namespace ViewFraming {

namespace {

// The centre on one axis for a view of half extent `half`.
float Place(float centre, float half, float lo, float hi) {
    // Returning the middle here also keeps the clamp below valid, as its lower bound must not
    // exceed its upper one. A half extent of 5 in a world from 0 to 20 moves a centre of 2 to 5.
    if (2 * half >= hi - lo) return (lo + hi) * 0.5f;
    return std::clamp(centre, lo + half, hi - half);
}

}  // namespace

WorldRect BuiltWorld(const Course& course) {
    WorldRect r{0, 0, static_cast<float>(course.Width()), 0};
    bool first = true;
    auto add = [&](const CourseSection* s) {
        if (!s) return;
        Vec3 p = s->node().WorldPosition();
        WorldRect b{p.x, p.y, p.x + s->Width(), p.y + s->Height()};
        // The first section replaces the starting rectangle, which would otherwise pull the origin
        // into the result.
        if (first) r = b;
        r = {std::min(r.minX, b.minX), std::min(r.minY, b.minY), std::max(r.maxX, b.maxX),
             std::max(r.maxY, b.maxY)};
        first = false;
    };
    for (const CourseSection* s : course.sections()) add(s);
    add(course.bossSection());
    return {r.minX - MARGIN, r.minY - MARGIN, r.maxX + MARGIN, r.maxY + MARGIN};
}

Vec2 StartPoint(const Course& course) {
    if (!course.sections().empty())
        if (Positionable* p = course.sections().front()->groundLayer().startPositionable.get()) {
            Vec3 at = p->node().WorldPosition();
            return {at.x, at.y};
        }
    return {course.Width() * 0.5f, 0};
}

float WholeWorldSize(const WorldRect& world, float aspect) {
    // A size is half a height, so the half width is divided by the aspect: 20 wide and 30 high at
    // aspect 0.5 needs max(15, 20) = 20.
    return std::max(world.height() * 0.5f, world.width() * 0.5f / std::max(aspect, 1e-3f));
}

ViewFrame Opening(const WorldRect& world, Vec2 start, float aspect) {
    ViewFrame v;
    v.size = world.width() * 0.5f / std::max(aspect, 1e-3f);
    v.centre = {world.centre().x, start.y + v.size * 0.5f};
    return KeepInWorld(v, world, aspect);
}

ViewFrame KeepInWorld(ViewFrame view, const WorldRect& world, float aspect) {
    // The size is settled first, since both placings depend on it.
    view.size = std::min(view.size, WholeWorldSize(world, aspect));
    view.centre.x = Place(view.centre.x, view.size * aspect, world.minX, world.maxX);
    view.centre.y = Place(view.centre.y, view.size, world.minY, world.maxY);
    return view;
}

}  // namespace ViewFraming

void CourseViewFraming::OnLateFrame() {
    Camera* cam = node().GetBehaviour<Camera>();
    if (!course || !cam || !cam->orthographic) return;
    float aspect = cam->aspect();
    WorldRect world = ViewFraming::BuiltWorld(*course);
    Vec3 p = node().WorldPosition();
    ViewFrame view{{p.x, p.y}, cam->orthographicSize};
    if (!_opened) view = ViewFraming::Opening(world, ViewFraming::StartPoint(*course), aspect);
    // Reached only with a course and an orthographic camera, so earlier frames do not use up the
    // opening.
    _opened = true;
    view = ViewFraming::KeepInWorld(view, world, aspect);
    cam->orthographicSize = view.size;
    node().SetWorldPosition({view.centre.x, view.centre.y, p.z});
}

}  // namespace dg
