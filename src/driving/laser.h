#pragma once
#include <cstdint>

#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace dg {
class LineRenderer;
class Node;
}  // namespace dg

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

// A beam from a turret: two seconds of narrowing warning, then 1.3 s in
// which it kills a car it reaches; walls stop it. A maintained beam is a
// harmless aiming line that lasts as long as its turret.
class Laser : public Behaviour {
  public:
    static constexpr float WARNING = 2.0f;
    static constexpr float END = 3.3f;

    Laser() { _hooks = kFrameHook; }

    // `direction` is in the origin's frame, so the beam turns with its turret.
    static Laser* Create(Node& origin, Vec2 direction, float length, Color color, bool maintain);

    void Redraw(float width, Color color);
    void OnFrame() override;
    LineRenderer* renderer() const { return _renderer; }

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    // The lethal beam: one ray against walls and the car both draws and judges.
    void RedrawAndResolve(float width, Color color);
    void Draw(Vec2 end, float width, Color color);
    void RedrawSight();
    // How far the beam reaches before a wall; remembered for the aiming line.
    float TraceToWall(Vec2 from, Vec2 direction);
    bool Aim(Vec2& from, Vec2& direction) const;
    float Reach(Vec2 from, Vec2 direction) const;

    float _startAt = 0;
    bool _maintain = false;
    Ref<Node> _origin;
    Vec2 _direction;
    float _length = 0;
    Color _color;
    LineRenderer* _renderer = nullptr;
    float _traced = 0;
    int64_t _tracedFrame = -1;
};

// The shared life of both laser turrets: the aiming line shown while no
// beam is out, and a beam every 6 s.
class LaserGun {
  public:
    void Start(Node& turret);
    void Tick(Node& turret, bool locked, Color laserColor);
    void Destroy();
    Laser* laser() const { return _laser.get(); }
    Laser* sight() const { return _sight.get(); }

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    float _fireAt = 0;
    Ref<Laser> _laser;
    Ref<Laser> _sight;
    bool _lastLaserActive = false;  // whether the aiming line was shown last tick
};

}  // namespace dg::driving
