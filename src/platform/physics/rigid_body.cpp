/*
 * Keeps a body's motion in fields of its own until a Box2D body exists, then reads velocities from
 * that body. Setters write both places, while forces and impulses only add up in fields here.
 * Creation registers with the scene's physics world, and destruction unregisters.
 */
#include "platform/physics/rigid_body.h"

#include <box2d/box2d.h>

#include "platform/node.h"
#include "platform/physics/physics_world.h"
#include "platform/scene.h"

namespace dg {

RigidBody::~RigidBody() {
    if (_world) _world->Remove(this);
}

void RigidBody::OnCreate() {
    if (!_world) PhysicsWorld::For(scene()).Add(this);
}

void RigidBody::OnDestroy() {
    if (_world) _world->Remove(this);
}

bool RigidBody::participates() const {
    return enabled() && isAlive() && node().activeInHierarchy();
}

Vec2 RigidBody::velocity() const {
    if (_body) {
        b2Vec2 v = _body->GetLinearVelocity();
        return {v.x, v.y};
    }
    return _velocity;
}

void RigidBody::SetVelocity(Vec2 v) {
    _velocity = v;
    if (_body) _body->SetLinearVelocity({v.x, v.y});
}

float RigidBody::angularVelocity() const {
    // Box2D turns in radians per second, so the degrees used here are converted in both
    // directions.
    return _body ? _body->GetAngularVelocity() * kRad2Deg : _angularVelocity;
}

void RigidBody::SetAngularVelocity(float degreesPerSecond) {
    _angularVelocity = degreesPerSecond;
    if (_body) _body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void RigidBody::AddForce(Vec2 force) {
    _force += force;
}

void RigidBody::AddImpulse(Vec2 impulse) {
    _impulse += impulse;
}

}  // namespace dg
