#pragma once
// Small hand-made courses, each built around one thing the autopilot must
// handle: its tests and its benchmark measure it on these.
#include <string>
#include <vector>

#include "course/course_model.h"
#include "course/course_point.h"

namespace dg::proving {

// Draws a course on a blank 80 x 360 model. Rectangles include both corners.
class CourseDraft {
  public:
    CourseDraft();
    CourseDraft& Road(int x0, int y0, int x1, int y1, int id);
    CourseDraft& Road(int x0, int y0, int x1, int y1);  // plain ground
    CourseDraft& Start(int x, int y);
    CourseDraft& Finish(int x, int y);
    CourseDraft& Above(int x, int y, int id);
    CourseDraft& Walls(int x0, int y0, int x1, int y1);
    CourseModel Done(int duration = 45, bool fight = false);

  private:
    CourseModel _model;
};

CourseModel StraightCourse();
// Up, a right-hand bend on ice, and up again to the finish.
CourseModel IceBendCourse();
// A wall across the road with a door in it; its key lies in a bay on the
// left. The wall reaches well past the road, so that not even a car
// skipping over the void between two long frames gets round it.
CourseModel DoorAndKeyCourse();
// A laser across a wide road, just where driving straight on meets the beam.
CourseModel LaserGateCourse();
// A laser far up a long road, where pursuit dies and backing up does not
// find a way past: it measures the backing up (not among the winnable).
CourseModel LateLaserGateCourse();
// A bounce pad before a gap that only a car afloat crosses.
CourseModel BounceGapCourse();
// The road stops; the finish lies beyond a gap no car crosses.
CourseModel GapCourse();
// A wall across the road, reaching well past it on both sides.
CourseModel WalledFinishCourse();
// A fight: a road up every band, friendly missiles at `missiles` (their
// lowest-left cells), boss ground in the boss band for them to strike.
CourseModel FightTrack(const std::vector<Point>& missiles);
// Missiles in the start band and in every middle band.
CourseModel FightCourse();
// A single friendly missile on the whole track.
CourseModel UnarmedFightCourse();
// The length and mix of a course in the middle of a campaign: a winding
// road up the whole grid with ice, rock, slowers, a key and its door, and a
// laser, under a time limit.
CourseModel WindingCourse();

struct NamedCourse {
    std::string name;
    CourseModel course;
};
// The winnable ones, in the order above.
std::vector<NamedCourse> WinnableCourses();

}  // namespace dg::proving
