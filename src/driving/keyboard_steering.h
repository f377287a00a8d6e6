#pragma once
#include <optional>

namespace dg::driving {

// Left/Right or A/D steer fully to their side while held, in place of the
// pointer: as the pointer x at that edge of the screen, so that the car reads
// it through the same range and dead zone, and a run records it as an
// ordinary pointer sample that replays without the keys. Both sides held
// cancel out (the middle of the screen); none held: nothing.
std::optional<float> KeyboardSteeringX();

}  // namespace dg::driving
