#pragma once
#include <vector>

namespace dg {

namespace driving {
class Car;
}

// How far the car's wheels stand from the nearest edge, wall or hazard, in
// cells, read from a clearance field (grid_search.h: `Clearance`) `width`
// cells a row; 0 once a wheel is off the field.
float WheelClearance(const driving::Car& car, const std::vector<float>& clearance, int width);

}  // namespace dg
