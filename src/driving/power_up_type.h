#pragma once

namespace dg::driving {

// The power-ups the car can hold.
enum class PowerUpType { NONE = 0, FLIGHT = 1, INVULNERABLE = 2, STASIS = 3 };

}  // namespace dg::driving
