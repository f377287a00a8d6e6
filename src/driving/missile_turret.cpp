/*
 * Runs a chain of early exits each frame, and only a car that passes them all is fired at. The
 * missile launched is remembered, and while it lives nothing else is checked.
 */
#include "driving/missile_turret.h"

#include <algorithm>
#include <cmath>

#include "course/course_behaviour.h"
#include "driving/car.h"
#include "driving/line_of_sight.h"
#include "driving/turret.h"
#include "driving/turret_tube.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "services/assets.h"

namespace dg::driving {

void MissileTurret::OnStart() {
    _behaviour = node().GetBehaviour<CourseBehaviour>();
}

void MissileTurret::OnFrame() {
    Node* current = _currentMissile.get();
    if (current && current->isAlive()) return;
    const float now = GameClock::Time();
    // The first frame without a live missile turns the flag into a deadline, so the 0.5 s count
    // from its end, not its launch.
    if (_missileFired) {
        _missileFired = false;
        _fireAt = now + 0.5f;
    }
    Car* car = _fetcher.Get();
    if (now < _fireAt || turret::Locked(_behaviour) || !car) return;
    const Vec2 at = node().WorldPosition().xy();
    const Vec2 target = car->node().WorldPosition().xy();
    if (Distance(at, target) > 120) return;
    // Local +y is the facing, so a car at (3, 4) has cosine 0.8, about 37 degrees off, and passes.
    const Vec2 c = node().InverseTransformPoint(target);
    if (c.SqrLength() > 0) {
        float cosine = std::clamp(c.y / c.Length(), -1.0f, 1.0f);
        if (std::acos(cosine) * kRad2Deg > 60) return;
    }
    if (!CanRaycastTarget(scene(), at, target)) return;
    _missileFired = true;
    _currentMissile =
        Ref<Node>(Assets::assets ? turret::Shoot(Assets::assets->missile, node(), SPEED) : nullptr);
    if (tube) tube->Fire();
}

}  // namespace dg::driving
