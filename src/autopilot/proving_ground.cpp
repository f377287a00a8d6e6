#include "autopilot/proving_ground.h"

#include <cmath>
#include <optional>

#include "course/entities.h"
#include "driving/car.h"
#include "platform/node.h"
#include "play/play_world.h"
#include "play/run_player.h"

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
CourseDraft& CourseDraft::Rail(int x0, int y0, int x1, int y1) {
    _model.railLayer->Fill(x0, y0, x1, y1, Entities::RAIL_SEGMENT);
    return *this;
}
CourseDraft& CourseDraft::Clamp(int x, int y, int id) {
    (*_model.railClamp)(x, y) = id;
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

// The second plain road covers the ice it overlaps, so ice remains in columns 24 to 51 of rows 60
// to 90 and the climb from column 52 is plain ground again.
CourseModel IceBendCourse() {
    return CourseDraft()
        .Road(24, 0, 47, 90)
        .Road(24, 60, 75, 90, Entities::ICE_GROUND)
        .Road(52, 60, 75, 200)
        .Start(32, 5)
        .Finish(60, 170)
        .Done();
}

// The two wall pieces leave columns 40 to 47 open, and the door is placed at column 40, four rows
// below them. The bay in columns 18 to 29 touches the road's left edge at column 30.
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

// Rows 61 to 89 stay blank, which leaves 29 rows without ground.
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

// A fight has no finish cell. The road ends at row 299 and the wider boss ground takes over from
// row 300.
CourseModel FightTrack(const std::vector<Point>& missiles) {
    CourseDraft d;
    d.Road(30, 0, 49, 299).Road(20, 300, 59, 359, Entities::BOSS_GROUND).Start(36, 5);
    for (const Point& m : missiles) d.Above(m.x, m.y, Entities::FRIENDLY_BULLET);
    return d.Done(CourseModel::MAX_DURATION, true);
}

// Counted in bands of 60 rows, this puts one missile in the first band and two in each of the next
// four.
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

// Order matters here too: the right-hand road replaces the ice from column 48 on, and the slowers
// must follow the crossing they lie in.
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

namespace {

// A road up to row 60, a gap, the road on from row 75; between them a
// platform patch (rows 62 to 73) with its clamp at (40, 67). A one-row
// crack on each side keeps the patch apart from the roads.
CourseDraft PlatformGap() {
    return CourseDraft()
        .Road(30, 0, 49, 60)
        .Road(32, 62, 47, 73)
        .Road(30, 75, 49, 160)
        .Start(36, 5);
}

}  // namespace

CourseModel PlatformCrossingCourse() {
    // At 1.8 cells a second the patch has gone some 7 cells right when the
    // car comes, which still leaves it under the left half of the road.
    return PlatformGap()
        .Finish(36, 130)
        .Clamp(40, 67, Entities::RAIL_CLAMP)
        .Rail(41, 67, 60, 67)
        .Done();
}

CourseModel PlatformLeftCourse() {
    return PlatformGap()
        .Finish(36, 130)
        .Clamp(40, 67, Entities::RAIL_CLAMP)
        .Rail(14, 67, 39, 67)
        .Done();
}

CourseModel PlatformAsideCourse() {
    // The far road begins 17 rows past the patch's top: too far to skip.
    return CourseDraft()
        .Road(30, 0, 49, 60)
        .Road(32, 62, 47, 73)
        .Road(30, 91, 49, 160)
        .Start(36, 5)
        .Finish(36, 130)
        .Clamp(40, 67, Entities::RAIL_CLAMP)
        .Rail(41, 67, 70, 67)
        .Done();
}

CourseModel BladeCourse() {
    return CourseDraft()
        .Road(26, 0, 53, 160)
        .Above(40, 60, Entities::ROTATING_BLADE_LEFT)
        .Start(36, 5)
        .Finish(36, 130)
        .Done();
}

CourseModel EphemeralBridgeCourse() {
    CourseDraft d;
    d.Road(30, 0, 49, 60).Road(30, 85, 49, 160).Start(36, 5).Finish(36, 130);
    for (int x = 34; x <= 45; ++x)
        for (int y = 61; y <= 84; ++y) d.Road(x, y, x, y, Entities::EPHEMERAL);
    return d.Done();
}

CourseModel GateCourse(int direction) {
    // The walls reach well past the road, as the door's do.
    return CourseDraft()
        .Road(30, 0, 49, 160)
        .Walls(16, 80, 35, 81)
        .Walls(44, 80, 63, 81)
        .Above(36, 80, Entities::ONEWAY + direction)
        .Start(36, 5)
        .Finish(36, 130)
        .Done();
}

CourseModel FlightCourse() {
    // Flying, the car crosses the finish before it comes down.
    return CourseDraft()
        .Road(30, 0, 49, 60)
        .Road(30, 150, 49, 200)
        .Above(38, 30, Entities::FLIGHT_POWER_UP)
        .Start(36, 5)
        .Finish(36, 170)
        .Done();
}

CourseModel StasisCourse() {
    CourseModel c = LaserGateCourse();
    (*c.aboveLayer->ids)(38, 20) = Entities::STASIS_POWER_UP;
    return c;
}

CourseModel KeyBehindCourse() {
    return CourseDraft()
        .Road(16, 0, 63, 160)
        .Walls(0, 100, 35, 101)
        .Walls(44, 100, 79, 101)
        .Above(36, 96, Entities::DOOR_1)
        .Above(40, 16, Entities::KEY_1)
        .Start(38, 40)
        .Finish(36, 140)
        .Done();
}

CourseModel TurretAlleyCourse() {
    // Direction 6 faces right, 2 left: across the road from each side.
    return CourseDraft()
        .Road(24, 0, 55, 160)
        .Above(20, 50, Entities::BULLET_TURRET + 6)
        .Above(58, 80, Entities::BULLET_TURRET + 2)
        .Start(38, 5)
        .Finish(38, 130)
        .Done();
}

CourseModel LongJumpCourse(int gap) {
    return CourseDraft()
        .Road(30, 0, 49, 119)
        .Road(30, 10, 49, 110, Entities::ACCELERATOR_II)
        .Road(30, 117, 49, 119, Entities::BOUNCE)
        .Road(30, 120 + gap, 49, 359)
        .Start(36, 5)
        .Finish(36, 120 + gap + 20)
        .Done();
}

CourseModel BoostedJumpCourse(int gap) {
    CourseModel c = LongJumpCourse(gap);
    Grid& ground = *c.groundLayer->ids;
    ground.Fill(30, 114, 49, 119, Entities::NORMAL_GROUND);
    ground.Fill(40, 114, 49, 119, Entities::BOOST);
    ground.Fill(30, 114, 39, 116, Entities::BOUNCE);
    return c;
}

CourseModel PulledJumpCourse(int gap) {
    CourseModel c = LongJumpCourse(gap);
    (*c.aboveLayer->ids)(39, 140) = Entities::PULL_MAGNET;
    return c;
}

CourseModel LongRoadCourse(int seconds) {
    return CourseDraft().Road(30, 0, 49, 359).Start(36, 5).Finish(36, 330).Done(seconds);
}

CourseModel PlatformAndTimingCourse() {
    CourseModel c = PlatformCrossingCourse();
    // A laser past the platform, fired at the tap: the crossing must come at
    // a time that also meets the beam off.
    (*c.aboveLayer->ids)(26, 110) = Entities::LASER_TURRET + 6;
    c.duration = 30;
    return c;
}

CourseModel PlatformsAndTimingTypicalCourse() {
    CourseDraft d = PlatformGap();
    d.Road(30, 75, 49, 140)
        .Walls(16, 100, 35, 101)
        .Walls(44, 100, 63, 101)
        .Above(36, 100, Entities::ONEWAY)
        .Above(40, 125, Entities::ROTATING_BLADE_RIGHT)
        .Road(30, 161, 49, 250)
        .Above(26, 200, Entities::LASER_TURRET + 6)
        .Finish(36, 230)
        .Clamp(40, 67, Entities::RAIL_CLAMP)
        .Rail(14, 67, 39, 67);
    for (int x = 34; x <= 45; ++x)
        for (int y = 141; y <= 160; ++y) d.Road(x, y, x, y, Entities::EPHEMERAL);
    return d.Done(60);
}

Float MeasureFloat(const CourseModel& course) {
    Float measured;
    SessionStart start;
    PlaySession session(course, start);
    if (!session.ready()) return measured;
    std::optional<Vec2> from;
    for (int f = 1; f < 60 * 60 && !session.ended(); ++f) {
        session.Frame(SteeringPointer(0, true, start.screenWidth), 1.0f / 60);
        PlayWorld::Enter in(session.world());
        const driving::Car* car = session.car();
        if (!car) break;
        const Vec2 at = car->node().WorldPosition().xy();
        if (!from && !car->Floating()) {
            measured.takeOffSpeed = std::sqrt(car->speed().SqrLength());
            continue;
        }
        if (!from) from = at;
        measured.cells = std::max(measured.cells, std::sqrt((at - *from).SqrLength()));
        if (!car->Floating()) break;
    }
    return measured;
}

std::vector<NamedCourse> WinnableCourses() {
    return {{"straight", StraightCourse()},
            {"ice bend", IceBendCourse()},
            {"door and key", DoorAndKeyCourse()},
            {"laser gate", LaserGateCourse()},
            {"bounce gap", BounceGapCourse()},
            {"winding", WindingCourse()},
            {"fight", FightCourse()},
            {"platform crossing", PlatformCrossingCourse()},
            {"platform to the left", PlatformLeftCourse()},
            {"blade", BladeCourse()},
            {"ephemeral bridge", EphemeralBridgeCourse()},
            {"one-way gate", GateCourse(0)},
            {"flight", FlightCourse()},
            {"stasis", StasisCourse()},
            {"key behind the start", KeyBehindCourse()},
            {"turret alley", TurretAlleyCourse()},
            {"platform and timing", PlatformAndTimingCourse()},
            {"typical: platforms and timing", PlatformsAndTimingTypicalCourse()}};
}

}  // namespace dg::proving
