#pragma once
#include "platform/behaviour.h"
#include "platform/ref.h"

namespace dg {
class ParticleSystem;
class RigidBody;
class SpriteRenderer;
}  // namespace dg

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

// A missile on a fight course that the car launches by touching it; it
// flies straight up, faster and faster, and costs the boss a hit point.
class FriendlyMissile : public Behaviour {
    // A world snapshot carries its state.
    friend struct dg::PieceState;

  public:
    static constexpr float SPEED = 30.0f;

    FriendlyMissile() { _hooks = kFrameHook; }

    ParticleSystem* particles = nullptr;
    SpriteRenderer* sprite = nullptr;

    void Fire();
    bool fired() const { return _fired; }

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

  private:
    Ref<RigidBody> _body;
    bool _fired = false;
    float _fireAt = 0;
    bool _dead = false;
};

}  // namespace dg::driving
