#pragma once
#include <optional>

namespace dg::driving {

// Steering that stands in for the pointer, as the pointer x it means, so
// that the car reads it through the same range and dead zone, and a run
// records it as an ordinary pointer sample that replays without the device:
// - Left/Right, A/D or the d-pad's left/right steer fully to their side
//   while held (the screen's edge); both sides held cancel out (the middle);
// - otherwise a controller in use steers by its stick, full tilt at the edge
//   of the steering zone and at rest straight ahead.
// Nothing when none of these steers: the pointer does.
std::optional<float> HeldSteeringX();

}  // namespace dg::driving
