#pragma once
#include "platform/behaviour.h"
#include "platform/math.h"

namespace dg {

class PhysicsWorld;
}  // namespace dg

class b2Body;

namespace dg {

enum class BodyType { DYNAMIC, KINEMATIC };

// Moves its node by physics: a dynamic body is pushed by collisions, a
// kinematic one only moves by the velocity it is given. Colliders on the node
// and on its descendants ride on it. Moving the node by hand teleports it.
class RigidBody : public Behaviour {
  public:
    RigidBody() { _hooks = 0; }
    ~RigidBody() override;

    BodyType type = BodyType::DYNAMIC;
    float mass = 1;
    float linearDamping = 0;
    float angularDamping = 0;
    bool fixedRotation = false;
    bool continuous = false;  // fast movers (bullets) that must not tunnel

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second, counter-clockwise
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(Vec2 force);
    void AddImpulse(Vec2 impulse);
    // Enabled, on an active node, not being destroyed.
    bool participates() const;

    void OnCreate() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* _world = nullptr;
    b2Body* _body = nullptr;
    Vec2 _velocity;
    float _angularVelocity = 0;
    Vec2 _force, _impulse;
    // The transform last written to the node, to tell a hand move from our own.
    Vec2 _lastPosition;
    float _lastRotation = 0;
    bool _written = false;
};

}  // namespace dg
