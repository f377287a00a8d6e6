/*
 * Reads one length per direction from a line of noise, smooths the seam where the outline closes
 * and turns the lengths into points.
 */
#include "presentation/point_convex_model.h"

#include <cmath>
#include <cstdlib>

#include "platform/noise.h"
#include "platform/random.h"

namespace dg {

PointConvexModel PointConvexModel::CreateRandom(Vec2 center, float maxLength) {
    return CreateRandom(center, maxLength, Random::Global());
}

PointConvexModel PointConvexModel::CreateRandom(Vec2 center, float maxLength, Random& random) {
    constexpr int n = POINT_COUNT;
    constexpr int seam = 12;
    PointConvexModel m;
    m.center = center;
    // The only random draw here: it picks the line of noise, so each outline advances the source
    // by one step.
    float offset = random.Range(0.0f, 1000.0f);
    m._lengths.resize(n);
    for (int i = 0; i < n; ++i) {
        float x = static_cast<float>(i) / (n - 1) * 5;
        m._lengths[i] = (0.4f + 0.6f * PerlinNoise01(x, offset)) * maxLength;
    }
    // Blend both sides of the seam toward the first length so the outline
    // closes without a step.
    float first = m._lengths[0];
    for (int i = -seam; i <= seam; ++i) {
        int k = (i + n) % n;
        // The weight is 1 at the seam and 0 twelve steps away; at three steps it is 0.75.
        float a = 1 - std::abs(i) / static_cast<float>(seam);
        m._lengths[k] = (1 - a) * m._lengths[k] + a * first;
    }
    // The blend leaves the last entry at weight 11/12, so it is made equal here.
    m._lengths[n - 1] = m._lengths[0];
    m._points.resize(n);
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the last angle a full turn, the same direction as the first.
        float theta = static_cast<float>(i) / (n - 1) * 2 * kPi;
        m._points[i] = Vec2{std::cos(theta), std::sin(theta)} * m._lengths[i];
    }
    return m;
}

}  // namespace dg
