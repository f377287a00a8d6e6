#pragma once
#include <cstddef>
#include <vector>

#include "platform/math.h"

namespace dg {

namespace driving {
class Car;
}

// One way of following the road.
struct Pursuit {
    float lookahead;  // units ahead of the nearest road point, at rest
    float perSpeed;   // more lookahead per unit of speed
    float gain;       // steering beyond what the geometry asks
    int clearance;    // the road's distance from edges
};

// About twenty, from tight and eager to wide and calm.
std::vector<Pursuit> PursuitSets();

// Pure pursuit: the steering that follows `route` from where the car is,
// toward a point ahead on it that moves further off as the car speeds up.
// The car's minimum turning radius (wheelbase over the tangent of the
// largest wheel angle) is about 6.6 units.
class Follower {
  public:
    Follower(const std::vector<Vec2>& route, const Pursuit& p) : _route(route), _p(p) {}

    // -1 (full right) to 1 (full left); call it every frame, so that the
    // follower keeps track of where on the road the car is.
    float Control(const driving::Car& car);
    size_t index() const { return _index; }
    float progress() const {
        return _route.empty() ? 0 : static_cast<float>(_index) / static_cast<float>(_route.size());
    }

    // Road points the nearest one may move on in a frame.
    static constexpr size_t WINDOW = 12;

  private:
    const std::vector<Vec2>& _route;
    Pursuit _p;
    size_t _index = 0;
};

// The road with a sideways detour of `amplitude` cells (positive: to the
// left) over the `span` road points before `end`: a longer way that comes
// later to what killed the car there (a beam, a crusher, a turret's shot).
std::vector<Vec2> Detour(const std::vector<Vec2>& route, size_t end, size_t span, float amplitude);

}  // namespace dg
