#pragma once
#include <cstdint>

namespace dg {

// A seeded generator of our own (xoshiro128**), so that the same seed gives
// the same numbers with every compiler and library.
class Random {
  public:
    explicit Random(uint32_t seed = 1) { InitState(seed); }
    void InitState(uint32_t seed);

    uint32_t NextU32();
    float Value();                         // [0, 1]
    float Range(float min, float max);     // [min, max]
    int Range(int min, int maxExclusive);  // [min, max), min when empty

    // The generator of the simulation context this thread runs: the one
    // gameplay and the scenery reseed and draw from.
    static Random& Global();

  private:
    uint32_t _s[4];
};

}  // namespace dg
