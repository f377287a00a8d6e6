#include "autopilot/proving_ground.h"

#include "course/entities.h"

namespace dg::proving {

CourseDraft::CourseDraft() : _model(CourseModel::WIDTH, CourseModel::HEIGHT) {}

CourseDraft& CourseDraft::Road(int x0, int y0, int x1, int y1, int id) {
    _model.groundLayer->ids->Fill(x0, y0, x1, y1, id);
    return *this;
}
CourseDraft& CourseDraft::Road(int x0, int y0, int x1, int y1) {
    return Road(x0, y0, x1, y1, Entities::NORMAL_GROUND);
}
CourseDraft& CourseDraft::Start(int x, int y) {
    (*_model.groundLayer->ids)(x, y) = Entities::START;
    return *this;
}
CourseDraft& CourseDraft::Finish(int x, int y) {
    (*_model.groundLayer->ids)(x, y) = Entities::FINISH;
    return *this;
}
CourseDraft& CourseDraft::Above(int x, int y, int id) {
    (*_model.aboveLayer->ids)(x, y) = id;
    return *this;
}
CourseDraft& CourseDraft::Walls(int x0, int y0, int x1, int y1) {
    _model.aboveLayer->ids->Fill(x0, y0, x1, y1, Entities::WALL);
    return *this;
}
CourseModel CourseDraft::Done(int duration, bool fight) {
    _model.duration = duration;
    _model.isFight = fight;
    return _model;
}

CourseModel StraightCourse() {
    return CourseDraft().Road(30, 0, 49, 140).Start(36, 5).Finish(36, 110).Done();
}

CourseModel IceBendCourse() {
    return CourseDraft()
        .Road(24, 0, 47, 90)
        .Road(24, 60, 75, 90, Entities::ICE_GROUND)
        .Road(52, 60, 75, 200)
        .Start(32, 5)
        .Finish(60, 170)
        .Done();
}

CourseModel DoorAndKeyCourse() {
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

CourseModel LaserGateCourse() {
    // Straight on, the car reaches row 34 about 3 s after the tap, while
    // the beam (fired at the tap, deadly from 2 s to 3.3 s) is on.
    return CourseDraft()
        .Road(20, 0, 59, 160)
        .Above(17, 34, Entities::LASER_TURRET + 6)
        .Start(36, 5)
        .Finish(36, 120)
        .Done();
}

CourseModel LateLaserGateCourse() {
    // Pursuit meets the beam some 14 s after the tap: every try of backing
    // up plays that far again unless it goes on from a saved frame.
    return CourseDraft()
        .Road(20, 0, 59, 350)
        .Above(17, 240, Entities::LASER_TURRET + 6)
        .Start(36, 5)
        .Finish(36, 340)
        .Done();
}

CourseModel BounceGapCourse() {
    return CourseDraft()
        // Afloat from its first row on, a car at cruising speed lands some
        // 20 rows on: past the gap.
        .Road(30, 0, 49, 60)
        .Road(30, 58, 49, 60, Entities::BOUNCE)
        .Road(30, 73, 49, 160)
        .Start(36, 5)
        .Finish(36, 130)
        .Done();
}

CourseModel GapCourse() {
    return CourseDraft()
        .Road(30, 0, 49, 60)
        .Road(30, 90, 49, 160)
        .Start(36, 5)
        .Finish(36, 130)
        .Done();
}

CourseModel WalledFinishCourse() {
    return CourseDraft()
        .Road(30, 0, 49, 160)
        .Walls(16, 100, 63, 101)
        .Start(36, 5)
        .Finish(36, 130)
        .Done();
}

CourseModel FightTrack(const std::vector<Point>& missiles) {
    CourseDraft d;
    d.Road(30, 0, 49, 299).Road(20, 300, 59, 359, Entities::BOSS_GROUND).Start(36, 5);
    for (const Point& m : missiles) d.Above(m.x, m.y, Entities::FRIENDLY_BULLET);
    return d.Done(CourseModel::MAX_DURATION, true);
}

CourseModel FightCourse() {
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

CourseModel UnarmedFightCourse() {
    return FightTrack({{40, 30}});
}

CourseModel WindingCourse() {
    return CourseDraft()
        // Up the left side, across on ice, up the right side past rock.
        .Road(8, 0, 31, 100)
        .Road(8, 76, 71, 100, Entities::ICE_GROUND)
        .Road(48, 76, 71, 200)
        .Road(48, 130, 71, 140, Entities::ROCK_GROUND)
        // Back across through slowers, past a key near the far edge.
        .Road(8, 176, 71, 200)
        .Road(28, 176, 36, 200, Entities::SLOW_I)
        .Above(44, 194, Entities::KEY_2)
        // Up the left side through a door and under a laser, to the finish.
        .Road(8, 200, 31, 350)
        .Walls(0, 250, 19, 251)
        .Walls(28, 250, 45, 251)
        .Above(20, 246, Entities::DOOR_2)
        .Above(4, 300, Entities::LASER_TURRET + 6)
        .Start(16, 5)
        .Finish(16, 330)
        .Done(60);
}

std::vector<NamedCourse> WinnableCourses() {
    return {{"straight", StraightCourse()},
            {"ice bend", IceBendCourse()},
            {"door and key", DoorAndKeyCourse()},
            {"laser gate", LaserGateCourse()},
            {"bounce gap", BounceGapCourse()},
            {"winding", WindingCourse()},
            {"fight", FightCourse()}};
}

}  // namespace dg::proving
