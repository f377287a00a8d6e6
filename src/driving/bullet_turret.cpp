/*
 * Two turrets fire the same bullet along their node's facing, one on a timer alone, the other
 * after turning towards a car in range. Both hold still while turret::Locked is true.
 */
#include "driving/bullet_turret.h"

#include "course/course_behaviour.h"
#include "driving/car.h"
#include "driving/turret.h"
#include "driving/turret_tube.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "services/assets.h"

namespace dg::driving {

namespace {
constexpr float kBulletSpeed = 8;
constexpr float kInterval = 2.5f;

void FireBullet(Node& from, TurretTube* tube) {
    if (Assets::assets) turret::Shoot(Assets::assets->bullet, from, kBulletSpeed);
    if (tube) tube->Fire();
}
}  // namespace

void BulletTurret::OnStart() {
    _behaviour = node().GetBehaviour<CourseBehaviour>();
}

void BulletTurret::OnFrame() {
    const float now = GameClock::Time();
    if (now < _fireAt || turret::Locked(_behaviour)) return;
    FireBullet(node(), tube);
    // Counted from the shot itself, so a long wait is not followed by a burst of missed shots.
    _fireAt = now + kInterval;
}

void SeekingBulletTurret::OnStart() {
    _behaviour = node().GetBehaviour<CourseBehaviour>();
}

void SeekingBulletTurret::OnFrame() {
    Car* car = _fetcher.Get();
    if (turret::Locked(_behaviour) || !car) return;
    const Vec2 to = car->node().WorldPosition().xy() - node().WorldPosition().xy();
    const float r = to.Length();
    if (r > 60) return;
    // Turning comes before the range and timer tests, so between 40 and 60 the turret follows the
    // car without firing.
    if (r > 0) turret::Aim(node(), to);
    const float now = GameClock::Time();
    if (r > AGGRO_RANGE || now < _fireAt) return;
    FireBullet(node(), tube);
    _fireAt = now + kInterval;
}

}  // namespace dg::driving
