#pragma once
#include "driving/car_fetcher.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/routine.h"

namespace dg {
class RigidBody;
class SpriteRenderer;
}  // namespace dg

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

class Car;

// A crusher that lies in wait and shoots itself at the car, once, as soon
// as the car lines up with its column (or row) within 150 and no wall is between.
class Thwomp : public Behaviour {
  public:
    static constexpr float SPEED = 27.0f;

    Thwomp() { _hooks = kFrameHook; }

    // Marks of the launch directions; any may be missing.
    SpriteRenderer* up = nullptr;
    SpriteRenderer* down = nullptr;
    SpriteRenderer* left = nullptr;
    SpriteRenderer* right = nullptr;
    bool onlyDown = false;

    bool moving() const { return _moving; }

    void OnStart() override;
    void OnFrame() override;

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    void Launch(Vec2 velocity, SpriteRenderer* mark);
    // Leaves its section for the physics engine to move it.
    void Unmoor();
    // Shows the launch's mark, fading in from `_fadeStartAt`.
    Routine FadeIn();

    Ref<RigidBody> _body;
    CarFetcher _fetcher;
    bool _moving = false;
    double _fadeStartAt = 0;
    Ref<SpriteRenderer> _fadeMark;
};

}  // namespace dg::driving
