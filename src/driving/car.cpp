/*
 * Drives the car and decides when a run is won or lost. The frame tick turns the pointer into
 * `_control`, ends timed effects and loses a car that has left the road; the physics tick carries
 * the car along with the ground, applies the surfaces under its four wheels and then moves it.
 * Both share the speed, the timers and the lock flags, which the physics tick sets for the next
 * frame's steering. Triggers handle keys, doors and power-ups. Once `_dead` is set, the ticks and
 * contacts do nothing more.
 */
#include "driving/car.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "course/direction_provider.h"
#include "course/halo_effect.h"
#include "course/layer_tags.h"
#include "driving/course_area.h"
#include "driving/disappear_tile.h"
#include "driving/door.h"
#include "driving/driving_sound.h"
#include "driving/driving_templates.h"
#include "driving/held_steering.h"
#include "driving/key.h"
#include "driving/magnet.h"
#include "driving/power_up.h"
#include "driving/rotating_blade.h"
#include "driving/thwomp.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/node.h"
#include "platform/overlay.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"
#include "platform/screen.h"

namespace dg::driving {

DriftStat Car::groundStat{4, 0.8f, 7, 20, 35};
DriftStat Car::flyStat{5, 1, 14, 40, 60};

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInvulnerableTint = Color::Hex(0xFFD23F);
// Degrees per radian, doubled: the turn rate of a car afloat or in stasis.
constexpr float kTurnRate = 114.59156f;

// A vector of almost no length gives zero, so a magnet exactly at the car's position adds no force
// instead of dividing by zero.
Vec3 Normalized(Vec3 v) {
    float l = v.Length();
    return l > 1e-12f ? v * (1 / l) : Vec3{};
}

float AngleOf(Vec2 v) {
    return std::atan2(v.y, v.x) * kRad2Deg;
}

bool Is(const Node& n, const char* tag) {
    return n.tag == tag;
}

// A deadly "wall" of a piece sits on a node of its own under the piece (the
// templates' hazards); any other wall is the course's own.
LossCause HazardCause(const Node& wall) {
    // The name alone does not make a hazard: without a parent to ask for its kind the wall counts
    // as a crash. A hazard whose piece is neither of the two kinds tested below counts as a mine.
    const Node* piece = wall.parent();
    if (wall.name != HAZARD_NODE || !piece) return LossCause::Crash;
    if (piece->GetBehaviour<Thwomp>()) return LossCause::Crushed;
    if (piece->GetBehaviour<RotatingBlade>()) return LossCause::Blade;
    return LossCause::Mine;
}

}  // namespace

// --- State ---

float Car::GetDelta() {
    // The scaled step is for movement and forces. Timers compare against GameClock::Time() and are
    // not scaled.
    return GameClock::FixedDeltaTime() * SPEED_SCALE;
}

bool Car::Floating() const {
    return GameClock::Time() < _floatUntil;
}

bool Car::Grounded() const {
    // The flight time is tested here because `_powerUp` still says FLIGHT until the next OnFrame
    // clears it. The moment of expiry itself counts as flying, as it does in OnFrame.
    return !Floating() && !(_powerUp == PowerUpType::FLIGHT && GameClock::Time() <= _powerUpUntil);
}

PowerUpType Car::GetPowerUpType() const {
    return GameClock::Time() > _powerUpUntil ? PowerUpType::NONE : _powerUp;
}

void Car::Initialize() {
    // The filled list marks the work as done, so OnStart and the first physics tick may both call
    // this in either order.
    if (!_lastWheelPositions.empty()) return;
    _terrainMask = Layers::Mask(LayerTags::TERRAIN_LAYER) | Layers::Mask(LayerTags::WALL_LAYER);
    _lastWheelPositions.assign(4, Vec2{});
    _lastWheelTransforms.assign(4, Ref<Node>());
    _lastWheelRelativePositions.assign(4, Vec2{});
    if (!body) body = node().GetBehaviour<RigidBody>();
    _powerUpFill = 0;
    if (powerUpProgress) powerUpProgress->localScale.x = 0;
    // Where the wheels stand now, so that a gate under the car at the start
    // is judged by where the car really was.
    RecordWheelPositions();
}

void Car::OnStart() {
    Initialize();
}

void Car::Lose(LossCause cause) {
    if (_dead) return;
    // Set before onDeath goes out, so that a listener calling back into Lose or Win changes
    // nothing. The rest of a running physics tick still executes, which is why `body` is cleared
    // here and tested there.
    _dead = true;
    _lossCause = cause;
    if (body && body->isAlive()) node().RemoveBehaviour(body);
    body = nullptr;
    onDeath.Emit();
}

void Car::Win() {
    if (_dead) return;
    _dead = true;
    onWin.Emit();
}

// --- Geometry ---

Vec2 Car::WheelPoint(int i) const {
    return node().TransformPoint(WHEELS[static_cast<size_t>(i)]);
}

Collider* Car::RaycastCollider(Vec2 point) const {
    auto hit = Physics::WheelRay(scene(), Vec3(point, node().WorldPosition().z), _terrainMask);
    return hit ? hit->collider : nullptr;
}

void Car::RecordWheelPositions() {
    for (int i = 0; i < 4; ++i) _lastWheelPositions[static_cast<size_t>(i)] = WheelPoint(i);
}

std::array<Vec2, 2> Car::IntersectionPoint(Vec2 p1, Vec2 p2, Vec2 center, float radius) {
    // Solves |p1 + u * t - center| = radius for t, over the endless line and not just the stretch
    // from p1 to p2. From (0, 0) toward (1, 0) with radius 2 around the origin, A = 1, B = 0, C =
    // -4 and D = 16 give (2, 0) and (-2, 0). Two equal points, or a line that misses the circle,
    // give two zero vectors.
    Vec2 u = p2 - p1;
    float A = Dot(u, u);
    float B = 2 * Dot(u, p1 - center);
    float C = (p1 - center).SqrLength() - radius * radius;
    float D = B * B - 4 * A * C;
    if (A < std::numeric_limits<float>::denorm_min() || D < 0) return {Vec2{}, Vec2{}};
    float root = std::sqrt(D);
    return {p1 + u * ((-B + root) / (2 * A)), p1 + u * ((-B - root) / (2 * A))};
}

Vec3 Car::GetMagnetForce() const {
    Vec3 force;
    const Vec3 at = node().WorldPosition();
    for (Magnet* m : Magnet::InScene(scene())) {
        Vec3 from = m->node().WorldPosition();
        float r = Distance(from.xy(), at.xy());
        if (!(r < MAGNET_MAX_RANGE)) continue;
        // Fades evenly from the maximum at the magnet to the minimum at the edge of its range;
        // halfway out it is the mean of the two. A magnet pushes away unless `pull` is set.
        float strength =
            MAGNET_MIN_FORCE + (1 - r / MAGNET_MAX_RANGE) * (MAGNET_MAX_FORCE - MAGNET_MIN_FORCE);
        force += Normalized(at - from) * (strength * (m->pull ? -1.0f : 1.0f));
    }
    return force;
}

// --- Steering and the frame tick ---

float Car::PointerControl() {
    // Held keys win over a touch, and a touch over the mouse.
    float x;
    if (const std::optional<float> key = HeldSteeringX())
        x = *key;
    else if (Input::touchCount() > 0)
        x = Input::GetTouch(0).position.x;
    else if (Input::mousePresent())
        x = Input::mousePosition().x;
    else
        return 0;
    const float w = static_cast<float>(Screen::width());
    // Zero at the middle of the screen and positive to the left, because a positive angle turns
    // the car to the left. It reaches full lock at half of SCREEN_AREA from the middle.
    float c = std::clamp((x - 0.5f * w) * -2 / (SCREEN_AREA * w), -1.0f, 1.0f);
    if (std::fabs(c) < 0.1f) return 0;
    // Rescaled so that steering starts from zero at the edge of the dead zone: 0.55 becomes (0.55
    // - 0.1) / 0.9 = 0.5.
    return (std::fabs(c) - 0.1f) / 0.9f * (c > 0 ? 1.0f : -1.0f);
}

void Car::OnFrame() {
    if (_dead) return;
    const float now = GameClock::Time();

    // While the control is locked, `_control` and the front wheels keep their last values.
    if (!_lockControl) {
        float value = PointerControl();
        if (_limitControl) value *= 0.7f;
        _control = value;
        float wheelAngle = _control * GROUND_MAX_ROTATION_ANGLE * kRad2Deg;
        if (leftFrontWheel) leftFrontWheel->localRotation = wheelAngle;
        if (rightFrontWheel) rightFrontWheel->localRotation = wheelAngle;
    }

    // Off the ground, or out of the course altogether (a flying car could
    // otherwise leave it for good).
    bool offGround = Grounded();
    for (int i = 0; i < 4 && offGround; ++i)
        if (Raycast(WheelPoint(i))) offGround = false;
    if (offGround || !InsideCourseArea(node().WorldPosition().xy())) {
        Lose(LossCause::OffRoad);
        return;
    }

    if (Floating()) {
        // t runs from 1 down to 0 over the bounce: the size is 1 at the start, 1.5 at t = 0.75, 2
        // at the middle and 1 again at the landing.
        float t = (_floatUntil - now) / BOUNCE_DURATION;
        float s = t >= 0.5f ? 2 - 2 * (t - 0.5f) : 1 + 2 * t;
        node().localScale.x = s;
        node().localScale.y = s;
    } else if (node().localScale.x != 1 || node().localScale.y != 1) {
        // The last frame afloat rarely lands on exactly 1, and the wheel points depend on the
        // scale.
        node().localScale.x = 1;
        node().localScale.y = 1;
    }

    _powerUpFill = std::clamp((_powerUpUntil - now) / _powerUpDuration, 0.0f, 1.0f);
    if (powerUpProgress) powerUpProgress->localScale.x = _powerUpFill;

    if (_powerUp != PowerUpType::NONE && now > _powerUpUntil) {
        if (_powerUp == PowerUpType::FLIGHT) {
            // Flight allows higher speeds than the ground, so landing cuts the speed to the
            // ground's SPEED; a slower car keeps its own.
            float len = _speed.Length();
            _speed = _speed.Normalized() * std::min(groundStat.SPEED, len);
        }
        _powerUp = PowerUpType::NONE;
    }

    if (_invulnerable && now > _invulnerableUntil) {
        _invulnerable = false;
        if (mainRenderer) mainRenderer->color = kWhite;
    }

    // The held keys trail the car as a chain of springs.
    const float h = GameClock::FixedDeltaTime();
    // Keys destroyed elsewhere go first, as the loop below uses each one without a test.
    std::erase_if(_keys, [](const Ref<Key>& k) { return !k; });
    Vec3 anchor = node().WorldPosition();
    for (const Ref<Key>& ref : _keys) {
        Key* key = ref.get();
        Vec3 at = key->node().WorldPosition();
        // The first part is damping. The pull begins beyond 2 units and grows by 10 for each
        // further one: at a distance of 5 it is 30.
        Vec3 force = key->speed * -5;
        float r = Distance(at.xy(), anchor.xy());
        if (r > 2) force += Normalized(anchor - at) * ((r - 2) * 10);
        key->speed += force * h;
        at += key->speed * h;
        key->node().SetWorldPosition(at);
        // The next key follows this one at its new place, which makes them a chain and not a
        // bunch.
        anchor = at;
    }
}

// --- The physics tick ---

void Car::OnPhysics() {
    if (_dead) return;
    Initialize();
    const float now = GameClock::Time();
    const float d = GetDelta();
    // The first tick judges gates by where the car stands when play begins.
    if (!_checkedPlatform) RecordWheelPositions();

    ++_frame;

    // A mark under each wheel on every third tick of a drift, leaving out tiles that are vanishing
    // or about to.
    if (Grounded() && _drifting && _frame % 3 == 0) {
        for (int i = 0; i < 4; ++i) {
            Collider* c = RaycastCollider(WheelPoint(i));
            if (!c) continue;
            const Node& on = c->node();
            if (Is(on, LayerTags::EPHEMERAL_OVER_TAG) || Is(on, LayerTags::EPHEMERAL_TAG)) continue;
            CreateParticle(c->node(),
                           node().TransformPoint(WHEELS[static_cast<size_t>(i)] * 0.85f));
        }
    }

    // Ride along with whatever the wheels stood on at the end of the last tick.
    if (_checkedPlatform) {
        // The average of the four wheel points becomes the car's position, which needs wheel
        // offsets that cancel out. When the ground under two of the wheels moves by 1, the car
        // moves by 0.5. The heading is not changed by the ground.
        Vec2 sum;
        for (size_t i = 0; i < 4; ++i) {
            Node* anchor = _lastWheelTransforms[i].get();
            if (!_wheelAnchored[i])
                sum += _lastWheelRelativePositions[i];
            else if (anchor && anchor->isAlive())
                sum += anchor->TransformPoint(_lastWheelRelativePositions[i]);
            else  // the tile it stood on is gone: that wheel stays where it is
                sum += WheelPoint(static_cast<int>(i));
        }
        Vec3 p = node().WorldPosition();
        node().SetWorldPosition(Vec3(sum * 0.25f, p.z));
    }

    // Both locks last one tick: a surface still under a wheel sets them again below.
    _lockControl = false;
    _limitControl = false;

    Vec3 force = GetMagnetForce();
    int iceCount = 0;
    bool mayDrift = true, speedLock = false;
    float slow = 0;
    for (int i = 0; i < 4; ++i)
        if (Collider* c = RaycastCollider(WheelPoint(i)))
            ApplySurface(i, *c, force, iceCount, mayDrift, speedLock, slow);

    // Ice starts a drift only with all four wheels on it. Once started, the drift goes on until
    // DriftMovement, a bounce or rock ends it.
    _drifting = _drifting || iceCount > 3;
    // A speed lock ignores magnets and accelerators, though a boost or a mirror has already
    // changed `_speed` directly.
    if (!speedLock) _speed += force.xy() * d;

    // Has to stay between the surfaces and the move: ApplySurface judges gates by the positions of
    // the tick before, and the next tick needs those from before this move.
    RecordWheelPositions();

    Node& n = node();
    if (speedLock) {
        n.SetWorldPosition(n.WorldPosition() + Vec3(_speed * d, 0));
    } else if (_powerUp == PowerUpType::FLIGHT && now <= _powerUpUntil) {
        DriftMovement(true, false, 0, flyStat, _control * FLY_MAX_ROTATION_ANGLE);
    } else if (_powerUp == PowerUpType::STASIS && now <= _powerUpUntil) {
        // In stasis the car turns on the spot: its position stays, and the speed is kept for when
        // the effect ends.
        float turn = _control * 2 * GROUND_MAX_ROTATION_ANGLE * kTurnRate * d;
        n.SetWorldRotation(n.WorldRotation() + turn);
        _speed = Rotate(_speed, turn);  // the velocity turns with the car
    } else if (Grounded()) {
        DriftMovement(mayDrift, iceCount > 3, slow, groundStat,
                      _control * GROUND_MAX_ROTATION_ANGLE);
    } else {
        // Afloat the car keeps flying straight while its nose turns, so it can land with sideways
        // speed and go into a drift.
        n.SetWorldPosition(n.WorldPosition() + Vec3(_speed * d, 0));
        n.SetWorldRotation(n.WorldRotation() +
                           _control * GROUND_MAX_ROTATION_ANGLE * kTurnRate * d);
    }

    Vec3 p = n.WorldPosition();
    n.SetWorldPosition({p.x, p.y, -1});
    _checkedPlatform = true;

    for (size_t i = 0; i < 4; ++i) {
        Vec2 wheel = WheelPoint(static_cast<int>(i));
        Collider* c = RaycastCollider(wheel);
        // Kept in the surface's own coordinates, so that a moving or turning tile carries the
        // wheel at the next tick. Over a door or nothing, the world point is kept instead.
        if (c && !Is(c->node(), LayerTags::DOOR_TAG)) {
            _lastWheelTransforms[i] = Ref<Node>(&c->node());
            _wheelAnchored[i] = true;
            _lastWheelRelativePositions[i] = c->node().InverseTransformPoint(wheel);
        } else {
            _lastWheelTransforms[i] = Ref<Node>();
            _wheelAnchored[i] = false;
            _lastWheelRelativePositions[i] = wheel;
        }
    }

    if (body && body->isAlive()) {
        // The code above places the car, so speed left by the physics engine must not move it a
        // second time.
        body->SetVelocity({0, 0});
        // The physics engine sees a body that never moves by itself and puts
        // it to sleep, after which triggers stop reaching it: a vanishing
        // nudge keeps it awake.
        body->AddImpulse({0, 1e-12f});
    }
}

void Car::ApplySurface(int wheel, Collider& surface, Vec3& force, int& iceCount, bool& mayDrift,
                       bool& speedLock, float& slow) {
    // Each wheel takes the first branch that fits. Walls, one-way gates and the finish do not ask
    // for Grounded() and so also reach a car in the air. Forces add up over the wheels, while for
    // `slow` the last wheel on such a surface decides.
    Node& s = surface.node();
    const float now = GameClock::Time();
    auto direction = [&s]() {
        auto* p = s.GetBehaviour<DirectionProvider>();
        return p ? p->direction : Vec3{0, 1, 0};
    };

    if (Grounded() && Is(s, LayerTags::BOUNCE_TAG)) {
        _drifting = false;
        // Takes effect at once: the wheels still to come in this tick see a car afloat and skip
        // the surfaces that need Grounded().
        _floatUntil = now + BOUNCE_DURATION;
    } else if (Grounded() && Is(s, LayerTags::ROCK_TAG)) {
        _limitControl = true;
        mayDrift = false;
        _drifting = false;
    } else if (Grounded() && Is(s, LayerTags::ICE_TAG)) {
        ++iceCount;
    } else if (Is(s, LayerTags::WALL_TAG)) {
        Lose(HazardCause(s));
    } else if (Grounded() && Is(s, LayerTags::SLOW_I_TAG)) {
        slow = SLOW_I_RESISTANCE_FORCE_FACTOR;
    } else if (Grounded() && Is(s, LayerTags::SLOW_II_TAG)) {
        slow = SLOW_II_RESISTANCE_FORCE_FACTOR;
    } else if (Grounded() && Is(s, LayerTags::ACCELERATOR_I_TAG)) {
        force += direction() * ACCELERATOR_FORCE_I;
    } else if (Grounded() && Is(s, LayerTags::ACCELERATOR_II_TAG)) {
        force += direction() * ACCELERATOR_FORCE_II;
    } else if (Grounded() && Is(s, LayerTags::BOOST_TAG) &&
               (now > _canBoostAt ||
                Distance(node().WorldPosition().xy(), _lastBoostPosition) > 5)) {
        auto* p = s.GetBehaviour<DirectionProvider>();
        _speed += direction().xy() * BOOST_SPEED;
        // The car is turned to face the boost at once: a directionId of 2 gives 2 * 45 + 90 = 180
        // degrees.
        node().SetWorldRotation((p ? p->directionId : 0) * 45.0f + 90);
        _canBoostAt = now + 1;
        _lastBoostPosition = node().WorldPosition().xy();
    } else if (Grounded() && Is(s, "mirror") &&
               std::none_of(_effectors.begin(), _effectors.end(), [&](const Effector& e) {
                   return e.boost.get() == &s && now <= e.expireAt;
               })) {
        Reflect(s);
        // Drops this mirror's old entry and those of mirrors that are gone, so the list holds one
        // entry per mirror at most.
        std::erase_if(_effectors,
                      [&](const Effector& e) { return e.boost.get() == &s || !e.boost; });
        _effectors.push_back({Ref<Node>(&s), now + 0.1f});
    } else if (Is(s, "oneway")) {
        // The gate may be crossed from its Up side only. With Up (0, 1) and the gate at the
        // origin, a wheel last at (0, -0.5) gives 0.5 and loses; one last at (0, 0.5) gives -0.5
        // and passes.
        Vec2 down = -s.Up();
        Vec2 gate = s.WorldPosition().xy();
        if (Dot(down, _lastWheelPositions[static_cast<size_t>(wheel)] - gate) > 0) Lose();
    } else if (Grounded() && Is(s, LayerTags::LOCK_SPEED_TAG)) {
        speedLock = true;
    } else if (Grounded() && Is(s, LayerTags::LOCK_CONTROL_TAG)) {
        _lockControl = true;
    } else if (Grounded() && Is(s, LayerTags::EPHEMERAL_TAG)) {
        // Retagged before the delete, so the other wheels on this tile do not start it again.
        s.tag = LayerTags::EPHEMERAL_OVER_TAG;
        if (auto* tile = s.GetBehaviour<DisappearTile>()) tile->Delete();
    } else if (Is(s, LayerTags::FINISH_TAG) && !_dead) {
        // Set first, so a wall under a later wheel cannot turn the win into a loss.
        _dead = true;
        onWin.Emit();
    }
}

void Car::Reflect(Node& mirror) {
    // The mirror's Right is its normal. With the normal (1, 0), a speed of (3, 1) becomes (-3, 1).
    // The heading is mirrored the same way, so the car does not come out sliding.
    Vec2 n = mirror.Right();
    _speed = _speed - n * (2 * Dot(n, _speed));
    Vec2 f = node().Right();
    Vec2 turned = f - n * (2 * Dot(n, f));
    node().SetWorldRotation(AngleOf(turned));
}

void Car::DriftMovement(bool mayDrift, bool mustDrift, float k, const DriftStat& stat, float r) {
    // Splits the speed into a forward part `a` and a sideways part `b`, changes each, then moves
    // the rear axle along the heading and sets the front axle on the steering line. `r` is the
    // steering angle in radians, and `k` slows both parts.
    const float d = GetDelta();
    Node& n = node();
    // The axles sit a wheelbase apart whatever size the car is drawn at: a
    // car afloat after a bounce grows to twice its size, and axles taken from
    // that scale would put the front on the steering line behind the car.
    const Vec2 f = n.Right();
    const Vec2 s{-f.y, f.x};
    const Vec2 at = n.WorldPosition().xy();
    const Vec2 rear = at - f * (LENGTH / 2);
    const Vec2 front = at + f * (LENGTH / 2);
    const Vec2 target = front + f * std::cos(r) + s * std::sin(r);

    if (_speed.Length() > stat.MAX_SPEED) _speed = _speed.Normalized() * stat.MAX_SPEED;
    float a = Dot(f, _speed);
    float b = Dot(s, _speed);

    if (_drifting) {
        // A drift ends at 90% of the speed that starts it, so it does not flicker around the
        // limit: with a limit of 10 it starts at 10 and lasts down to 9. Below that the tyres grip
        // and the sideways speed is gone.
        _drifting = mustDrift || std::fabs(b) > stat.MIN_DRIFT_SPEED * 0.9f;
        b = _drifting ? b - b * stat.DRIFT_RESISTANCE * d : 0;
    } else if (std::fabs(b) < stat.MIN_DRIFT_SPEED) {
        b = 0;
    } else if (mayDrift) {
        _drifting = true;
    } else {
        b = 0;
    }

    // There is no throttle: the forward speed is driven toward SPEED from either side, even out of
    // reverse.
    a += (a > stat.SPEED ? -stat.ACCELERATION : stat.ACCELERATION) * d;
    // This drag grows with the speed, so it sets a lower top speed: an ACCELERATION of 10 with k =
    // 2 settles at 5.
    a -= a * k * d;
    b -= b * k * d;
    _speed = f * a + s * b;

    const Vec2 center = rear + f * (a * d);
    auto points = IntersectionPoint(front, target, center, LENGTH);
    // The circle around the moved rear axle cuts the steering line twice; the point ahead of it is
    // the new front axle. With the wheels straight this moves the car by exactly a * d.
    Vec2 P = Dot(points[0] - center, f) > 0 ? points[0] : points[1];
    float z = n.WorldPosition().z;
    n.SetWorldPosition(Vec3((P + center) * 0.5f + s * (b * d), z));
    n.SetWorldRotation(AngleOf(P - center));
}

// --- Pick-ups, doors and shoves ---

void Car::Halo(Vec2 at) const {
    HaloEffect::Create(at, kWhite, HaloEffect::PLEASANT_RADIUS, true);
}

void Car::PlayInteraction() const {
    PlayInteractionSound();
}

void Car::OnTriggerEnter(Collider& other) {
    if (_dead) return;
    Node& n = other.node();
    const float now = GameClock::Time();
    if (Is(n, "key")) {
        Key* key = n.GetBehaviour<Key>();
        if (!key) return;
        // A held key trails close behind and can touch the car again; it must not be added twice.
        for (const Ref<Key>& held : _keys)
            if (held.get() == key) return;
        Halo(n.WorldPosition().xy());
        PlayInteraction();
        _keys.push_back(Ref<Key>(key));
    } else if (Is(n, LayerTags::DOOR_TAG)) {
        Door* door = n.GetBehaviour<Door>();
        if (!door) return;
        auto match = std::find_if(_keys.begin(), _keys.end(), [door](const Ref<Key>& k) {
            return k && Door::Opens(k->value, door->value);
        });
        if (match == _keys.end()) {
            Lose();
            return;
        }
        // The pointer is taken out before the erase, which ends the iterator's use. The first
        // fitting key in pick-up order is the one spent.
        Key* key = match->get();
        Halo(key->node().WorldPosition().xy());
        Halo(node().WorldPosition().xy());
        PlayInteraction();
        _keys.erase(match);
        key->Destroy();
        door->Destroy();
    } else if (Is(n, "power_up")) {
        PowerUp* powerUp = n.GetBehaviour<PowerUp>();
        if (!powerUp || !powerUp->isAlive()) return;
        // Invulnerability runs on its own timer beside another power-up, while the other kinds
        // replace each other.
        if (powerUp->type == PowerUpType::INVULNERABLE) {
            _invulnerable = true;
            _powerUpDuration = PowerUp::INVULNERABLE_DURATION;
            _invulnerableUntil = now + PowerUp::INVULNERABLE_DURATION;
            if (mainRenderer) mainRenderer->color = kInvulnerableTint;
        } else {
            _powerUp = powerUp->type;
            _powerUpDuration = PowerUp::GetDuration(powerUp->type);
            _powerUpUntil = now + _powerUpDuration;
        }
        Halo(n.WorldPosition().xy());
        Halo(node().WorldPosition().xy());
        PlayInteraction();
        powerUp->Destroy();
    }
}

void Car::OnCollisionBegin(const Collision& collision) {
    if (_dead || collision.contactCount < 1 || !collision.collider) return;
    RigidBody* other = collision.collider->attachedBody();
    if (!other || !other->isAlive()) return;
    Vec2 e = (other->node().WorldPosition().xy() - node().WorldPosition().xy()).Normalized();
    // Only the part of the speed aimed at the other body counts, and nothing when the car moves
    // away from it. Driving straight at it with a speed of 5 adds 6 to its velocity; the car's own
    // speed stays.
    float along = Dot(_speed, e);
    if (along > 0) other->SetVelocity(other->velocity() + e * (along * 1.2f));
}

void Car::CreateParticle(Node& on, Vec2 worldPoint) {
    if (_particleCount > MAX_PARTICLES) return;
    // A child of the surface, so that the mark moves along with a moving tile.
    Node* mark = scene().CreateNode("SkidMark", &on);
    mark->tag = LayerTags::DELETE_TAG;
    mark->localPosition = Vec3(on.InverseTransformPoint(worldPoint), -0.01f);
    mark->localScale = {0.25f, 0.25f, 0.25f};
    auto* sprite = mark->AddBehaviour<SpriteRenderer>();
    sprite->SetSprite(particle);
    sprite->color = Color{0, 0, 0, 1};
    sprite->SetSortingLayer("OverTerrain");
    ++_particleCount;
    onSkidMark.Emit(worldPoint);
}

void Car::OnOverlay() {
    if (tutorialMode) return;
    ShowBox();
}

void Car::ShowBox(Color fill) const {
    if (_dead) return;
    const float w = static_cast<float>(Screen::width());
    Overlay::Box({0.35f * w, 112 - 80, SCREEN_AREA * w, 80}, fill);
}

void Wheel::OnFrame() {
    // Sets the world rotation, so this wheel shows the steering alone, 16.875 degrees at full
    // lock, whatever its parent's angle.
    if (Car* car = _fetcher.Get()) node().SetWorldRotation(car->control() * 16.875f);
}

}  // namespace dg::driving
