/*
 * Both turrets leave the aiming line, the beam and its timing to a LaserGun, which they start in
 * OnStart, tick from their hook and destroy along with themselves. The plain turret ticks it once
 * a frame; the seeking one does so in the physics step, after turning toward the car.
 */
#include "driving/laser_turret.h"

#include <algorithm>
#include <cmath>

#include "course/course_behaviour.h"
#include "driving/car.h"
#include "driving/turret.h"
#include "platform/game_clock.h"
#include "platform/node.h"

namespace dg::driving {

void LaserTurret::OnStart() {
    _behaviour = node().GetBehaviour<CourseBehaviour>();
    _gun.Start(node());
}

void LaserTurret::OnFrame() {
    _gun.Tick(node(), turret::Locked(_behaviour), laserColor);
}

void LaserTurret::OnDestroy() {
    _gun.Destroy();
}

void SeekingLaserTurret::OnStart() {
    _behaviour = node().GetBehaviour<CourseBehaviour>();
    _gun.Start(node());
}

void SeekingLaserTurret::TurnToward(const Car& car) {
    const Vec2 to = car.node().WorldPosition().xy() - node().WorldPosition().xy();
    const float r = to.Length();
    // With the car right over the turret there is nowhere to turn to.
    if (!(r > 0)) return;
    const Vec2 u = turret::Facing(node());
    const Vec2 t = to / r;
    const float alpha = std::acos(std::clamp(Dot(u, t), -1.0f, 1.0f)) * kRad2Deg;
    // At r = 25 this is 50 / 25 * 8 * 0.9 = 14.4 degrees per second of fixed time, at r = 50 half
    // of that.
    float step = GameClock::FixedDeltaTime() * 0.9f * (AGGRO_RANGE / r * ROTATION_SPEED);
    // The vector is u turned a quarter counterclockwise, so a positive product means the car lies
    // on that side.
    if (!(Dot(Vec2{-u.y, u.x}, t) > 0)) step = -step;
    // Once the angle left is smaller than the step, facing t directly keeps the turret from
    // swinging past the car and back.
    turret::Aim(node(), alpha < std::fabs(step) ? t : Rotate(u, step));
}

void SeekingLaserTurret::OnPhysics() {
    // A lock holds back new beams only; the turret goes on turning.
    if (Car* car = _fetcher.Get()) TurnToward(*car);
    _gun.Tick(node(), turret::Locked(_behaviour), laserColor);
}

void SeekingLaserTurret::OnDestroy() {
    _gun.Destroy();
}

}  // namespace dg::driving
