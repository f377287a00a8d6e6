/*
 * Fades tiles out against a deadline: Delete stamps one end time on this tile and its near
 * neighbours, and each tile's frame hook then lowers its alpha until it destroys its node.
 */
#include "driving/disappear_tile.h"

#include "course/course.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/render/sprite_renderer.h"

namespace dg::driving {

void DisappearTile::OnStart() {
    _renderer = node().GetBehaviour<SpriteRenderer>();
    if (_renderer) _color = _renderer->color;
}

void DisappearTile::StartDying(float now) {
    _dieAt = now + DURATION;
}

void DisappearTile::Delete() {
    const float now = GameClock::Time();
    // Done before the course lookup, so this tile fades even without a course.
    StartDying(now);
    const Vec2 here = node().WorldPosition().xy();
    const Course* course = Course::Current();
    if (!course) return;
    for (const Ref<Node>& tile : course->disappearTiles) {
        Node* n = tile.get();
        if (!n || !n->isAlive()) continue;
        if (Distance(n->WorldPosition().xy(), here) >= 3) continue;
        if (auto* d = n->GetBehaviour<DisappearTile>()) d->StartDying(now);
    }
}

void DisappearTile::OnFrame() {
    if (_dieAt == 0) return;
    const float left = _dieAt - GameClock::Time();
    if (left < 0) {
        node().Destroy();
        return;
    }
    // The seconds left serve directly as alpha because DURATION is 1: at 0.25 s left, alpha is
    // 0.25.
    if (_renderer) _renderer->color = _color.WithAlpha(left);
}

}  // namespace dg::driving
