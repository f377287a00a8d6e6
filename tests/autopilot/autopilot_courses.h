#pragma once
// The hand-made courses the autopilot is tried on.
#include <vector>

#include "course/course_model.h"
#include "course/course_point.h"
#include "course/entities.h"

namespace dg::testing {

struct CourseDraft {
    CourseModel model{CourseModel::WIDTH, CourseModel::HEIGHT};
    Grid& ground() { return *model.groundLayer->ids; }
    Grid& above() { return *model.aboveLayer->ids; }
    CourseDraft& Road(int x0, int y0, int x1, int y1, int id = Entities::NORMAL_GROUND) {
        ground().Fill(x0, y0, x1, y1, id);
        return *this;
    }
    CourseDraft& Start(int x, int y) {
        ground()(x, y) = Entities::START;
        return *this;
    }
    CourseDraft& Finish(int x, int y) {
        ground()(x, y) = Entities::FINISH;
        return *this;
    }
    CourseDraft& Above(int x, int y, int id) {
        above()(x, y) = id;
        return *this;
    }
    CourseDraft& Walls(int x0, int y0, int x1, int y1) {
        above().Fill(x0, y0, x1, y1, Entities::WALL);
        return *this;
    }
    CourseModel Done(int duration = 45, bool fight = false) {
        model.duration = duration;
        model.isFight = fight;
        return model;
    }
};

inline CourseModel StraightCourse() {
    return CourseDraft().Road(30, 0, 49, 140).Start(36, 5).Finish(36, 110).Done();
}

// Up, a right-hand bend on ice, and up again to the finish.
inline CourseModel IceBendCourse() {
    return CourseDraft()
        .Road(24, 0, 47, 90)
        .Road(24, 60, 75, 90, Entities::ICE_GROUND)
        .Road(52, 60, 75, 200)
        .Start(32, 5)
        .Finish(60, 170)
        .Done();
}

// A wall across the road with a door in it; its key lies in a bay on the left.
// The wall reaches well past the road, so that not even a car skipping over
// the void between two long frames gets round it.
inline CourseModel DoorAndKeyCourse() {
    return CourseDraft()
        .Road(30, 0, 49, 160)
        .Road(18, 30, 29, 50)
        .Walls(16, 80, 39, 81)
        .Walls(48, 80, 63, 81)
        .Above(40, 76, Entities::DOOR_1)
        .Above(20, 39, Entities::KEY_1)
        .Start(36, 5)
        .Finish(36, 130)
        .Done();
}

// A laser across a wide road, near enough to the start that driving
// straight on meets the beam.
inline CourseModel LaserGateCourse() {
    return CourseDraft()
        .Road(20, 0, 59, 160)
        .Above(17, 34, Entities::LASER_TURRET + 6)
        .Start(36, 5)
        .Finish(36, 120)
        .Done();
}

// The road stops; the finish lies beyond a gap no car crosses.
inline CourseModel GapCourse() {
    return CourseDraft()
        .Road(30, 0, 49, 60)
        .Road(30, 90, 49, 160)
        .Start(36, 5)
        .Finish(36, 130)
        .Done();
}

// A wall across the road, reaching well past it on both sides.
inline CourseModel WalledFinishCourse() {
    return CourseDraft()
        .Road(30, 0, 49, 160)
        .Walls(16, 100, 63, 101)
        .Start(36, 5)
        .Finish(36, 130)
        .Done();
}

// A fight: a road up every band, friendly missiles at `missiles` (their
// lowest-left cells), boss ground in the boss band for them to strike.
inline CourseModel FightTrack(const std::vector<Point>& missiles) {
    CourseDraft d;
    d.Road(30, 0, 49, 299).Road(20, 300, 59, 359, Entities::BOSS_GROUND).Start(36, 5);
    for (const Point& m : missiles) d.Above(m.x, m.y, Entities::FRIENDLY_BULLET);
    return d.Done(CourseModel::MAX_DURATION, true);
}

// Missiles in the start band and in every middle band.
inline CourseModel FightCourse() {
    return FightTrack({{36, 30},
                       {42, 80},
                       {36, 100},
                       {42, 140},
                       {36, 160},
                       {42, 200},
                       {36, 220},
                       {42, 260},
                       {36, 280}});
}

// A single friendly missile on the whole track.
inline CourseModel UnarmedFightCourse() {
    return FightTrack({{40, 30}});
}

}  // namespace dg::testing
