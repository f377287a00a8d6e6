/*
 * Moves a barrel back and forward along its local y after Fire, timed by the clock.
 */
#include "driving/turret_tube.h"

#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/render/particle_system.h"

namespace dg::driving {

void TurretTube::OnStart() {
    _startY = node().localPosition.y;
    _recoilY = _startY - 0.5f;
}

void TurretTube::Fire() {
    _startAt = GameClock::Time();
    _endAt = _startAt + 0.7f;
    if (particles) particles->Play();
}

void TurretTube::OnFrame() {
    float a = (GameClock::Time() - _startAt) / (_endAt - _startAt);
    if (a > 1) return;
    // The kick takes the first quarter, 0.175 s, and the return the other 0.525 s.
    float y = a < 0.25f ? Lerp(_startY, _recoilY, a / 0.25f)
                        : Lerp(_recoilY, _startY, (a - 0.25f) / 0.75f);
    node().localPosition = {0, y, 0.1f};
}

}  // namespace dg::driving
