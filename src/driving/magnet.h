#pragma once
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace dg {
class Scene;
}  // namespace dg

namespace dg::driving {

// Pulls the car toward itself (pull) or drives it away; it bobs in place
// and sends out a halo every two seconds.
class Magnet : public Behaviour {
  public:
    Magnet() { _hooks = kFrameHook; }
    ~Magnet() override;

    bool pull = true;

    // The magnets of `scene`, in creation order.
    static std::vector<Magnet*> InScene(Scene& scene);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

  private:
    Routine HaloRoutine();

    Vec3 _startPosition;
};

}  // namespace dg::driving
