#pragma once

namespace dg::driving {

class Car;

// Finds the car of the current scene. The lookup is shared by every turret,
// missile and crusher, so that a crowded course scans its scene once per
// car rather than once for each of them (and for each new missile).
class CarFetcher {
  public:
    Car* Get();
};

}  // namespace dg::driving
