#pragma once
#include <array>
#include <string>
#include <vector>

#include "driving/car_fetcher.h"
#include "driving/loss_cause.h"
#include "driving/power_up_type.h"
#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/signal.h"

namespace dg {
class Collider;
class Node;
class RigidBody;
class SpriteRenderer;
}  // namespace dg

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

class Key;

// How the car handles in one state: ground or flight.
struct DriftStat {
    float DRIFT_RESISTANCE = 2.5f;
    float MIN_DRIFT_SPEED = 0.5f;
    float ACCELERATION = 7;
    float SPEED = 20;  // cruise speed
    float MAX_SPEED = 35;
};

// A mirror that has just reflected the car, and until when it may not again.
struct Effector {
    Ref<Node> boost;
    float expireAt = 0;
};

// The player's car. It drives forward by itself; the pointer steers. Each
// physics tick it reads the surface under each wheel, applies its effect and
// moves itself with a bicycle model that can drift. Physics serves only for
// rays, triggers and collisions: the car places itself.
class Car : public Behaviour {
    // A world snapshot carries its state.
    friend struct dg::PieceState;

  public:
    static constexpr float WIDTH = 1.0f;
    static constexpr float LENGTH = 2.0f;
    static constexpr float GROUND_MAX_ROTATION_ANGLE = 0.29452431201934814f;
    static constexpr float FLY_MAX_ROTATION_ANGLE = 0.12566371262073517f;
    static constexpr float SLOW_I_RESISTANCE_FORCE_FACTOR = 1.0f;
    static constexpr float SLOW_II_RESISTANCE_FORCE_FACTOR = 2.0f;
    static constexpr float ACCELERATOR_FORCE_I = 7.0f;
    static constexpr float ACCELERATOR_FORCE_II = 14.0f;
    static constexpr float BOOST_SPEED = 20.0f;
    static constexpr float MAGNET_MAX_RANGE = 18.0f;
    static constexpr float MAGNET_MAX_FORCE = 30.0f;
    static constexpr float MAGNET_MIN_FORCE = 15.0f;
    static constexpr float BOUNCE_DURATION = 1.1111111640930176f;
    static constexpr float SCREEN_AREA = 0.30000001192092896f;
    static constexpr float SPEED_SCALE = 0.8999999761581421f;
    static constexpr int MAX_PARTICLES = 10000;

    Signal<> onDeath, onWin;
    // Where a skid mark was just left: a ghost's marks are drawn in another world.
    Signal<Vec2> onSkidMark;

    static DriftStat groundStat, flyStat;
    // front-right, front-left, rear-right, rear-left; every wheel loop runs in this order.
    static constexpr std::array<Vec2, 4> WHEELS{Vec2{1, -0.5f}, Vec2{1, 0.5f}, Vec2{-1, -0.5f},
                                                Vec2{-1, 0.5f}};

    // Set by the template.
    std::string particle = "skid_mark";      // sprite of a skid mark
    SpriteRenderer* mainRenderer = nullptr;  // yellow while invulnerable
    Node* powerUpProgress = nullptr;         // a bar whose x scale shows the time left
    Node* leftFrontWheel = nullptr;
    Node* rightFrontWheel = nullptr;
    RigidBody* body = nullptr;
    bool tutorialMode = false;

    Car() = default;

    // Idempotent; also runs on start.
    void Initialize();
    void Lose(LossCause cause = LossCause::Crash);
    void Win();
    // Draws the steering zone; unlike the overlay pass, also in tutorial mode.
    // A transparent fill leaves the plain outline of a run.
    void ShowBox(Color fill = Color{1, 1, 1, 0}) const;

    bool Invulnerable() const { return _invulnerable; }
    bool Floating() const;
    bool Grounded() const;
    PowerUpType GetPowerUpType() const;
    static const std::array<Vec2, 4>& GetWheels() { return WHEELS; }
    Vec3 GetMagnetForce() const;
    static float GetDelta();
    // The two points where the line through p1 and p2 meets the circle; both
    // zero when it misses.
    static std::array<Vec2, 2> IntersectionPoint(Vec2 p1, Vec2 p2, Vec2 center, float radius);

    // Read by others.
    float control() const { return _control; }
    bool dead() const { return _dead; }
    // What ended the run, once the car has lost (None until then).
    LossCause lossCause() const { return _lossCause; }
    Vec2 speed() const { return _speed; }
    bool drifting() const { return _drifting; }
    const std::vector<Ref<Key>>& keys() const { return _keys; }
    int particleCount() const { return _particleCount; }
    float powerUpFill() const { return _powerUpFill; }
    // The state a run carries from tick to tick, as stored (the tick trace
    // compares it exactly): the power-up taken and until when it holds, the
    // end of invulnerability and of a bounce in the air.
    PowerUpType heldPowerUp() const { return _powerUp; }
    float powerUpUntil() const { return _powerUpUntil; }
    float invulnerableUntil() const { return _invulnerableUntil; }
    float floatUntil() const { return _floatUntil; }
    // The steering value the pointer gives this frame (before rock's limit).
    static float PointerControl();

    void OnStart() override;
    void OnFrame() override;
    void OnPhysics() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionBegin(const Collision& collision) override;
    void OnOverlay() override;

  private:
    Vec2 WheelPoint(int i) const;
    Collider* RaycastCollider(Vec2 point) const;
    bool Raycast(Vec2 point) const { return RaycastCollider(point) != nullptr; }
    void ApplySurface(int wheel, Collider& surface, Vec3& force, int& iceCount, bool& mayDrift,
                      bool& speedLock, float& slow);
    void Reflect(Node& mirror);
    void DriftMovement(bool mayDrift, bool mustDrift, float k, const DriftStat& stat, float r);
    void CreateParticle(Node& on, Vec2 worldPoint);
    void RecordWheelPositions();
    void Halo(Vec2 at) const;
    void PlayInteraction() const;
    bool LeftCourseArea() const;

    unsigned _terrainMask = 0;
    float _control = 0;
    bool _lockControl = false, _limitControl = false;
    Vec2 _speed;
    bool _drifting = false;
    std::vector<Vec2> _lastWheelPositions;
    std::vector<Ref<Node>> _lastWheelTransforms;
    std::vector<Vec2> _lastWheelRelativePositions;
    std::array<bool, 4> _wheelAnchored{};  // a node was under the wheel (it may since have gone)
    bool _checkedPlatform = false;
    float _floatUntil = 0, _canBoostAt = 0;
    Vec2 _lastBoostPosition;
    std::vector<Effector> _effectors;
    std::vector<Ref<Key>> _keys;
    PowerUpType _powerUp = PowerUpType::NONE;
    float _powerUpDuration = 1, _powerUpUntil = 0;
    bool _invulnerable = false;
    float _invulnerableUntil = 0;
    bool _dead = false;
    LossCause _lossCause = LossCause::None;
    int _particleCount = 0;
    int _frame = 0;
    float _powerUpFill = 0;
};

// Shows the steering on its node (a drawn steering wheel).
class Wheel : public Behaviour {
  public:
    Wheel() { _hooks = kFrameHook; }
    void OnFrame() override;

  private:
    CarFetcher _fetcher;
};

}  // namespace dg::driving
