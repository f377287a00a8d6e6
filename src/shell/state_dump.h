#pragma once
#include <nlohmann/json.hpp>

namespace dg {

class Scene;

// The live state a player would see, as JSON: the current screen, the
// transition, and what later subsystems add.
nlohmann::json DumpState(const Scene& scene, int frame);

}  // namespace dg
