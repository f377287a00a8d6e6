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
    CourseDraft& Rail(int x0, int y0, int x1, int y1);
    CourseDraft& Clamp(int x, int y, int id);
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

// A platform that shuttles sideways over a gap: at rest it joins the two
// roads, and it has moved on a few cells when the car comes.
CourseModel PlatformCrossingCourse();
// The same platform running left: when the car comes it lies under the
// road's left edge, off the road's middle.
CourseModel PlatformLeftCourse();
// The same platform on a rail that runs along the gap, far from the road's
// far side: it never joins the two.
CourseModel PlatformAsideCourse();
// A blade turning in the middle of the road.
CourseModel BladeCourse();
// Ephemeral tiles bridge a gap.
CourseModel EphemeralBridgeCourse();
// Walls across the road, with a one-way gate in them facing `direction`
// (0: up, the way to the finish).
CourseModel GateCourse(int direction);
// A flight power-up before a gap that nothing else crosses.
CourseModel FlightCourse();
// A stasis power-up on the road before the laser gate.
CourseModel StasisCourse();
// A door that needs its key, which lies behind the start: the car turns
// round, takes it and comes back.
CourseModel KeyBehindCourse();
// Bullet turrets on both sides of the road, shooting across it.
CourseModel TurretAlleyCourse();
// Accelerators to top speed, a bounce pad and a gap: how far play's
// longest jump goes. The finish lies `gap` rows past the pad.
CourseModel LongJumpCourse(int gap);
// A straight road of some 320 rows, under a time limit of `seconds`.
CourseModel LongRoadCourse(int seconds);
// The same with the pad beside a boost, both met in one tick: the boost
// under the car's right wheels pushes it on as the left ones bounce.
CourseModel BoostedJumpCourse(int gap);
// The same with a pull magnet ahead in the gap, drawing the car on as it
// floats.
CourseModel PulledJumpCourse(int gap);
// The platform crossing and the laser gate on one road, under a time limit.
CourseModel PlatformAndTimingCourse();

// A course of the length of the campaign's, through what needs timing: the
// platform crossing, a one-way gate, a blade, an ephemeral bridge and a
// laser, under a time limit.
CourseModel PlatformsAndTimingTypicalCourse();

// Drives `course` straight on from the tap and measures its first float:
// how far the car went afloat, and how fast it left the ground. Zeros when
// it never floated.
struct Float {
    float cells = 0;
    float takeOffSpeed = 0;
};
Float MeasureFloat(const CourseModel& course);

struct NamedCourse {
    std::string name;
    CourseModel course;
};
// The winnable ones, in the order above (the course for each piece the
// autopilot plans over).
std::vector<NamedCourse> WinnableCourses();

}  // namespace dg::proving
