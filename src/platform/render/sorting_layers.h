#pragma once
#include <string>

namespace dg {

// Sorting layers by name. Drawing goes from the lowest value to the highest:
// "Background" < "Default" < "Terrain" < "OverTerrain" < "Particle" <
// "OverParticle" < "Foreground" < "UI". Unknown names are added above the
// known ones, in the order they are first asked for.
class SortingLayers {
  public:
    static int Id(const std::string& name);
    static std::string Name(int id);  // "" when no layer has that value
    static void Reset();              // forgets the layers added since start (tests)
    static constexpr int kDefault = 0;
};

}  // namespace dg
