#include "platform/noise.h"

#include <stb_perlin.h>

#include <algorithm>

namespace dg {

float PerlinNoise01(float x, float y) {
    // stb's gradient noise lies roughly in -1..1; callers want a fraction.
    float n = stb_perlin_noise3(x, y, 0, 0, 0, 0);
    return std::clamp((n + 1) * 0.5f, 0.0f, 1.0f);
}

}  // namespace dg
