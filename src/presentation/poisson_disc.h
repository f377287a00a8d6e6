#pragma once
#include <vector>

#include "platform/math.h"

namespace dg {

class Random;

// Bridson's Poisson-disc sampling over the rectangle (0, 0)..(width, height):
// no two samples closer than `radius`, `k` candidates tried around each
// active sample. Draws only from `random`, so a seed gives one pattern.
std::vector<Vec2> PoissonDiscSamples(Random& random, float width, float height, float radius,
                                     int k = 30);

}  // namespace dg
