/*
 * Turns a behaviour's run state into a plain record and writes such a record back onto a
 * behaviour. Save picks the record by trying casts on the object; Load picks the object's class by
 * the record the variant holds, so the two must name the same pairs. Pointers to nodes and
 * behaviours travel as ids: a missing one is saved as 0, and an id is looked up in the Ids tables
 * on the way back, which must therefore be filled before Load runs. New state needs a field in the
 * header and a line in both SaveAny and Load.
 */
#include "play/piece_state.h"

#include "course/course.h"
#include "course/course_behaviour.h"
#include "course/course_layer.h"
#include "course/moving_platform.h"
#include "driving/bullet_turret.h"
#include "driving/car.h"
#include "driving/disappear_tile.h"
#include "driving/friendly_missile.h"
#include "driving/key.h"
#include "driving/laser.h"
#include "driving/laser_turret.h"
#include "driving/missile_turret.h"
#include "driving/motion.h"
#include "driving/projectile.h"
#include "driving/rotating_blade.h"
#include "driving/thwomp.h"
#include "driving/turret_tube.h"
#include "platform/node.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "play/per_class.h"

namespace dg {

namespace {

uint64_t IdOf(const Node* n) {
    return n ? n->id() : 0;
}

// An id that the restored world lacks gives null, not an error: a reference to a purely drawn node
// that was skipped simply comes back empty.
Node* NodeOf(uint64_t id, const PieceState::Ids& ids) {
    auto it = ids.nodes.find(id);
    return it == ids.nodes.end() ? nullptr : it->second;
}

}  // namespace

namespace {

// Gives null both for an id not in the table and for a behaviour that is not a T; callers store an
// empty reference in either case.
template <class T>
T* BehaviourOf(uint64_t id, const PieceState::Ids& ids) {
    auto it = ids.behaviours.find(id);
    return it == ids.behaviours.end() ? nullptr : dynamic_cast<T*>(it->second);
}

}  // namespace

// The first object of a class on a thread runs SaveAny to learn whether the class has a record,
// and runs it again for the result when it has one; later objects of a class without one cost just
// the type lookup.
PieceState::Fields PieceState::Save(const Behaviour& b) {
    // Most behaviours (sprites, colliders) keep nothing of a run.
    if (!PerClass(b, [](const Behaviour& x) {
            // Holds as long as SaveAny picks its branch by class alone. A branch that gave an
            // empty record for some objects of a class would, if such an object came first, make
            // Save drop the state of the rest on that thread.
            return !std::holds_alternative<std::monostate>(SaveAny(x));
        }))
        return {};
    return SaveAny(b);
}

// The first cast that fits decides the record, so a class has to be tried before a base of it that
// is also in the list. Each branch returns a record of its own kind even when all values are
// defaults, which keeps the answer a matter of class.
PieceState::Fields PieceState::SaveAny(const Behaviour& b) {
    using namespace driving;
    // Two turret classes carry a LaserGun and share this copy. The beam and the sight go as
    // behaviour ids, 0 when the reference is empty.
    auto saveGun = [](const LaserGun& g) {
        return GunState{g._fireAt, g._laser.get() ? g._laser->id() : 0,
                        g._sight.get() ? g._sight->id() : 0, g._lastLaserActive};
    };
    if (const auto* car = dynamic_cast<const Car*>(&b)) {
        CarState s;
        s.terrainMask = car->_terrainMask;
        s.control = car->_control;
        s.lockControl = car->_lockControl;
        s.limitControl = car->_limitControl;
        s.speed = car->_speed;
        s.drifting = car->_drifting;
        s.lastWheelPositions = car->_lastWheelPositions;
        // An empty reference still takes a slot as 0, so the list keeps its length and order:
        // nodes 12, none, 15 are saved as 12, 0, 15 and come back as 12, null, 15.
        for (const Ref<Node>& n : car->_lastWheelTransforms)
            s.lastWheelTransforms.push_back(IdOf(n.get()));
        s.lastWheelRelativePositions = car->_lastWheelRelativePositions;
        s.wheelAnchored = car->_wheelAnchored;
        s.checkedPlatform = car->_checkedPlatform;
        s.floatUntil = car->_floatUntil;
        s.canBoostAt = car->_canBoostAt;
        s.lastBoostPosition = car->_lastBoostPosition;
        for (const Effector& e : car->_effectors)
            s.effectors.emplace_back(IdOf(e.boost.get()), e.expireAt);
        for (const Ref<Key>& k : car->_keys) s.keys.push_back(k.get() ? k->id() : 0);
        s.powerUp = car->_powerUp;
        s.powerUpDuration = car->_powerUpDuration;
        s.powerUpUntil = car->_powerUpUntil;
        s.invulnerable = car->_invulnerable;
        s.invulnerableUntil = car->_invulnerableUntil;
        s.dead = car->_dead;
        s.particleCount = car->_particleCount;
        s.frame = car->_frame;
        s.powerUpFill = car->_powerUpFill;
        return s;
    }
    if (const auto* course = dynamic_cast<const Course*>(&b)) {
        CourseState s;
        s.bossHP = course->bossHP;
        s.activateBossAt = course->activateBossAt;
        for (const Ref<Node>& n : course->disappearTiles) s.disappearTiles.push_back(IdOf(n.get()));
        s.bossSpeed = course->_bossSpeed;
        s.moveBossUpAt = course->_moveBossUpAt;
        s.cacheLastBossHP = course->_cacheLastBossHP;
        s.explosions = course->_explosions;
        return s;
    }
    if (const auto* p = dynamic_cast<const Platform*>(&b))
        return PlatformState{p->_dirIdx,    p->_toX,           p->_toY,
                             p->_fromX,     p->_fromY,         p->_startMoveAt,
                             p->_endMoveAt, p->_rotationStart, p->_rotationMultiplier,
                             p->_z,         p->_activated};
    // Tried after Platform, whose record holds the activated flag as well: a platform that is also
    // a CourseBehaviour would otherwise match here and lose its path.
    if (const auto* a = dynamic_cast<const CourseBehaviour*>(&b)) return ArmedState{a->_activated};
    if (const auto* t = dynamic_cast<const DisappearTile*>(&b))
        return TileState{t->_dieAt, t->_color};
    if (const auto* m = dynamic_cast<const FriendlyMissile*>(&b))
        return MissileState{m->_fired, m->_fireAt, m->_dead};
    if (const auto* k = dynamic_cast<const Key*>(&b)) return KeyState{k->value, k->speed};
    // Velocity is for Load, which sets it on a body that exists; the type, mass, damping and flags
    // are for Restock, which builds a lost body from them.
    if (const auto* r = dynamic_cast<const RigidBody*>(&b))
        return BodyState{r->velocity(),    r->angularVelocity(), r->type == BodyType::DYNAMIC,
                         r->mass,          r->linearDamping,     r->angularDamping,
                         r->fixedRotation, r->continuous};
    // Origin, direction, length and colour are also what Remake needs to fire the beam again when
    // it is not a maintained one.
    if (const auto* l = dynamic_cast<const Laser*>(&b))
        return LaserState{l->_startAt,   l->_maintain,   IdOf(l->_origin.get()),
                          l->_direction, l->_length,     l->_color,
                          l->_traced,    l->_tracedFrame};
    if (const auto* t = dynamic_cast<const LaserTurret*>(&b)) return saveGun(t->_gun);
    if (const auto* t = dynamic_cast<const SeekingLaserTurret*>(&b)) return saveGun(t->_gun);
    if (const auto* t = dynamic_cast<const BulletTurret*>(&b)) return ShooterState{t->_fireAt};
    if (const auto* t = dynamic_cast<const SeekingBulletTurret*>(&b))
        return ShooterState{t->_fireAt};
    if (const auto* t = dynamic_cast<const MissileTurret*>(&b))
        return ShooterState{t->_fireAt, IdOf(t->_currentMissile.get()), t->_missileFired};
    if (const auto* t = dynamic_cast<const TurretTube*>(&b))
        return TubeState{t->_startY, t->_recoilY, t->_startAt, t->_endAt};
    if (const auto* r = dynamic_cast<const RotatingBlade*>(&b))
        return BladeState{r->_startAt, r->_startAngle, r->_lastFrame};
    // Bullets and missiles share Projectile, so the kind is told by a Missile behaviour on the
    // same node. Remake chooses the template by it.
    if (const auto* p = dynamic_cast<const Projectile*>(&b))
        return ShotState{p->node().GetBehaviour<Missile>() != nullptr, p->_spent};
    if (const auto* g = dynamic_cast<const GrowOnStart*>(&b))
        return GrowState{g->_startAt, g->_startScale};
    if (const auto* t = dynamic_cast<const Thwomp*>(&b))
        return CrusherState{t->_moving, t->_fadeStartAt,
                            t->_fadeMark.get() ? t->_fadeMark->id() : 0};
    return {};
}

// The behaviour must be of the class its record was saved from; the reference casts throw
// std::bad_cast otherwise. Lists are cleared before they are filled, because the behaviour may
// already hold entries from its start or from playing on. Lost bodies have to be back on their
// nodes first, as a car's record ends with looking its RigidBody up. An empty record changes
// nothing.
void PieceState::Load(Behaviour& b, const Fields& fields, const Ids& ids) {
    using namespace driving;
    auto loadGun = [&ids](LaserGun& g, const GunState& s) {
        g._fireAt = s.fireAt;
        g._laser = Ref<Laser>(BehaviourOf<Laser>(s.laser, ids));
        g._sight = Ref<Laser>(BehaviourOf<Laser>(s.sight, ids));
        g._lastLaserActive = s.lastLaserActive;
    };
    if (const auto* s = std::get_if<CarState>(&fields)) {
        auto& car = dynamic_cast<Car&>(b);
        car._terrainMask = s->terrainMask;
        car._control = s->control;
        car._lockControl = s->lockControl;
        car._limitControl = s->limitControl;
        car._speed = s->speed;
        car._drifting = s->drifting;
        car._lastWheelPositions = s->lastWheelPositions;
        car._lastWheelTransforms.clear();
        for (uint64_t id : s->lastWheelTransforms)
            car._lastWheelTransforms.push_back(Ref<Node>(NodeOf(id, ids)));
        car._lastWheelRelativePositions = s->lastWheelRelativePositions;
        car._wheelAnchored = s->wheelAnchored;
        car._checkedPlatform = s->checkedPlatform;
        car._floatUntil = s->floatUntil;
        car._canBoostAt = s->canBoostAt;
        car._lastBoostPosition = s->lastBoostPosition;
        // A pair of 42 and 7.5 becomes an effector on node 42 that ends at 7.5; with no node 42 it
        // keeps the expiry and an empty boost.
        car._effectors.clear();
        for (const auto& [id, expireAt] : s->effectors)
            car._effectors.push_back(Effector{Ref<Node>(NodeOf(id, ids)), expireAt});
        car._keys.clear();
        for (uint64_t id : s->keys) {
            auto it = ids.behaviours.find(id);
            Key* key = it == ids.behaviours.end() ? nullptr : dynamic_cast<Key*>(it->second);
            car._keys.push_back(Ref<Key>(key));
        }
        car._powerUp = s->powerUp;
        car._powerUpDuration = s->powerUpDuration;
        car._powerUpUntil = s->powerUpUntil;
        car._invulnerable = s->invulnerable;
        car._invulnerableUntil = s->invulnerableUntil;
        car._dead = s->dead;
        car._particleCount = s->particleCount;
        car._frame = s->frame;
        car._powerUpFill = s->powerUpFill;
        // A car that died since lost its body; one restored to life has it back.
        car.body = car.node().GetBehaviour<RigidBody>();
    } else if (const auto* s = std::get_if<CourseState>(&fields)) {
        auto& course = dynamic_cast<Course&>(b);
        course.bossHP = s->bossHP;
        course.activateBossAt = s->activateBossAt;
        course.disappearTiles.clear();
        for (uint64_t id : s->disappearTiles)
            course.disappearTiles.push_back(Ref<Node>(NodeOf(id, ids)));
        course._bossSpeed = s->bossSpeed;
        course._moveBossUpAt = s->moveBossUpAt;
        course._cacheLastBossHP = s->cacheLastBossHP;
        course._explosions = s->explosions;
    } else if (const auto* s = std::get_if<PlatformState>(&fields)) {
        auto& p = dynamic_cast<Platform&>(b);
        p._dirIdx = s->dirIdx;
        p._toX = s->toX;
        p._toY = s->toY;
        p._fromX = s->fromX;
        p._fromY = s->fromY;
        p._startMoveAt = s->startMoveAt;
        p._endMoveAt = s->endMoveAt;
        p._rotationStart = s->rotationStart;
        p._rotationMultiplier = s->rotationMultiplier;
        p._z = s->z;
        p._activated = s->activated;
    } else if (const auto* s = std::get_if<ArmedState>(&fields)) {
        dynamic_cast<CourseBehaviour&>(b)._activated = s->activated;
    } else if (const auto* s = std::get_if<TileState>(&fields)) {
        auto& t = dynamic_cast<DisappearTile&>(b);
        t._dieAt = s->dieAt;
        t._color = s->color;
    } else if (const auto* s = std::get_if<MissileState>(&fields)) {
        auto& m = dynamic_cast<FriendlyMissile&>(b);
        m._fired = s->fired;
        m._fireAt = s->fireAt;
        m._dead = s->dead;
    } else if (const auto* s = std::get_if<KeyState>(&fields)) {
        auto& k = dynamic_cast<Key&>(b);
        k.value = s->value;
        k.speed = s->speed;
    } else if (const auto* s = std::get_if<BodyState>(&fields)) {
        auto& r = dynamic_cast<RigidBody&>(b);
        r.SetVelocity(s->velocity);
        r.SetAngularVelocity(s->angularVelocity);
    } else if (const auto* s = std::get_if<LaserState>(&fields)) {
        auto& l = dynamic_cast<Laser&>(b);
        l._startAt = s->startAt;
        l._maintain = s->maintain;
        l._origin = Ref<Node>(NodeOf(s->origin, ids));
        l._direction = s->direction;
        l._length = s->length;
        l._color = s->color;
        l._traced = s->traced;
        l._tracedFrame = s->tracedFrame;
    } else if (const auto* s = std::get_if<GunState>(&fields)) {
        // A GunState doesn't say which of the two turret classes it came from, so the first is
        // tried by pointer, which may give null, and the second by reference, which throws if it
        // doesn't fit either.
        if (auto* t = dynamic_cast<LaserTurret*>(&b))
            loadGun(t->_gun, *s);
        else
            loadGun(dynamic_cast<SeekingLaserTurret&>(b)._gun, *s);
    } else if (const auto* s = std::get_if<ShooterState>(&fields)) {
        if (auto* t = dynamic_cast<BulletTurret*>(&b)) {
            t->_fireAt = s->fireAt;
        } else if (auto* t = dynamic_cast<SeekingBulletTurret*>(&b)) {
            t->_fireAt = s->fireAt;
        } else {
            // Last of the three shooters, and the one that uses the whole record. The missile may
            // be a shot made again in this restore, which is found because its nodes enter the
            // tables before Load runs.
            auto& m = dynamic_cast<MissileTurret&>(b);
            m._fireAt = s->fireAt;
            m._currentMissile = Ref<Node>(NodeOf(s->currentMissile, ids));
            m._missileFired = s->missileFired;
        }
    } else if (const auto* s = std::get_if<TubeState>(&fields)) {
        auto& t = dynamic_cast<TurretTube&>(b);
        t._startY = s->startY;
        t._recoilY = s->recoilY;
        t._startAt = s->startAt;
        t._endAt = s->endAt;
    } else if (const auto* s = std::get_if<BladeState>(&fields)) {
        auto& r = dynamic_cast<RotatingBlade&>(b);
        r._startAt = s->startAt;
        r._startAngle = s->startAngle;
        r._lastFrame = s->lastFrame;
    } else if (const auto* s = std::get_if<ShotState>(&fields)) {
        dynamic_cast<Projectile&>(b)._spent = s->spent;
    } else if (const auto* s = std::get_if<GrowState>(&fields)) {
        auto& g = dynamic_cast<GrowOnStart&>(b);
        g._startAt = s->startAt;
        g._startScale = s->startScale;
    } else if (const auto* s = std::get_if<CrusherState>(&fields)) {
        auto& t = dynamic_cast<Thwomp&>(b);
        t._moving = s->moving;
        t._fadeStartAt = s->fadeStartAt;
        // The mark is named by its SpriteRenderer's behaviour id, not its node's, so it is looked
        // up among the behaviours.
        t._fadeMark = Ref<SpriteRenderer>(BehaviourOf<SpriteRenderer>(s->fadeMark, ids));
    }
}

}  // namespace dg
