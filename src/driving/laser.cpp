#include "driving/laser.h"

#include "course/layer_tags.h"
#include "driving/car.h"
#include "driving/course_area.h"
#include "platform/game_clock.h"
#include "platform/layers.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/line_renderer.h"
#include "platform/scene.h"

namespace dg::driving {

Laser* Laser::Create(Node& origin, Vec2 direction, float length, Color color, bool maintain) {
    Node* n = origin.scene().CreateNode("Laser");
    n->tag = LayerTags::DELETE_TAG;
    n->localPosition = origin.WorldPosition();
    auto* laser = n->AddBehaviour<Laser>();
    laser->_renderer = n->AddBehaviour<LineRenderer>();
    laser->_renderer->SetSortingLayer("OverParticle");
    laser->_origin = Ref<Node>(&origin);
    laser->_direction = direction;
    laser->_length = length;
    laser->_color = color;
    laser->_maintain = maintain;
    laser->_startAt = GameClock::Time();
    return laser;
}

// Beams are traced no further than the course area: past it there is nothing to meet.
float Laser::Reach(Vec2 from, Vec2 direction) const {
    return LengthInsideCourseArea(from, direction, _length);
}

bool Laser::Aim(Vec2& from, Vec2& direction) const {
    Node* origin = _origin.get();
    if (!origin) return false;
    from = origin->WorldPosition().xy();
    direction = origin->WorldMatrix().ApplyVector(_direction).Normalized();
    return direction.SqrLength() > 0;
}

void Laser::Draw(Vec2 end, float width, Color color) {
    _renderer->SetPositions(_origin->WorldPosition(), Vec3(end, 0));
    _renderer->SetWidth(width);
    _renderer->SetColor(color);
}

void Laser::Redraw(float width, Color color) {
    Vec2 from, direction;
    if (!Aim(from, direction)) return;
    Draw(from + direction * TraceToWall(from, direction), width, color);
}

float Laser::TraceToWall(Vec2 from, Vec2 direction) {
    const float reach = Reach(from, direction);
    auto hit =
        Physics::Raycast(scene(), from, direction, reach, Layers::Mask(LayerTags::WALL_LAYER));
    _traced = hit ? hit->distance : reach;
    _tracedFrame = GameClock::FrameCount();
    return _traced;
}

void Laser::RedrawSight() {
    Vec2 from, direction;
    if (!Aim(from, direction)) return;
    // An aiming line only shows the way: it turns with its turret every frame
    // but finds its wall every other frame, which halves the rays of a
    // crowded course (the lethal beam traces every frame). Half of the lines
    // trace on even frames, half on odd ones.
    const int64_t frame = GameClock::FrameCount();
    const bool fresh = _tracedFrame >= 0 && frame - _tracedFrame < 2 &&
                       (frame + static_cast<int64_t>(id())) % 2 != 0;
    float length = fresh ? _traced : TraceToWall(from, direction);
    Draw(from + direction * length, 0.35f, _color);
}

void Laser::RedrawAndResolve(float width, Color color) {
    Vec2 from, direction;
    if (!Aim(from, direction)) return;
    const float reach = Reach(from, direction);
    const unsigned mask = Layers::Mask(LayerTags::WALL_LAYER) | Layers::Mask("Car");
    auto hit = Physics::Raycast(scene(), from, direction, reach, mask);
    Car* car = hit && hit->collider ? hit->collider->node().GetBehaviourInParent<Car>() : nullptr;
    if (!car) {
        // The first thing met is a wall (or nothing): the beam ends there.
        Draw(hit ? hit->point : from + direction * reach, width, color);
        return;
    }
    Redraw(width, color);  // drawn on through the car to the wall behind it
    if (!car->Invulnerable()) car->Lose(LossCause::Laser);
}

void Laser::OnFrame() {
    if (!_origin) {
        node().Destroy();
        return;
    }
    const float t = GameClock::Time() - _startAt;
    if (_maintain) {
        RedrawSight();
    } else if (t < WARNING) {
        Redraw(0.2f + (1 - 0.5f * t) * 0.8f, _color.WithAlpha(0.25f));
    } else if (t < END) {
        RedrawAndResolve(0.7f, _color);
    } else {
        node().Destroy();
    }
}

void LaserGun::Start(Node& turret) {
    _sight = Ref<Laser>(Laser::Create(turret, {0, 1}, 1000, Color{0, 0, 0, 0.2f}, true));
}

void LaserGun::Tick(Node& turret, bool locked, Color laserColor) {
    Laser* beam = _laser.get();
    const bool shown = !(beam && beam->isAlive());
    if (Laser* sight = _sight.get()) {
        sight->node().SetActive(shown);
        if (shown && !_lastLaserActive) sight->Redraw(0.35f, Color{0, 0, 0, 0.2f});
    }
    _lastLaserActive = shown;
    const float now = GameClock::Time();
    if (now >= _fireAt && !locked) {
        _laser = Ref<Laser>(Laser::Create(turret, {0, 1}, 1000, laserColor, false));
        _fireAt = now + 6;
    }
}

void LaserGun::Destroy() {
    if (Laser* l = _laser.get()) l->node().Destroy();
    if (Laser* s = _sight.get()) s->node().Destroy();
}

}  // namespace dg::driving
