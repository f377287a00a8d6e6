#pragma once

namespace dg {

// 2-D Perlin noise scaled to 0..1 (0.5 on the integer lattice).
float PerlinNoise01(float x, float y);

}  // namespace dg
