#pragma once
#include <vector>

#include "platform/math.h"

namespace dg {

class Random;

// A closed star-shaped outline around a centre: one length per direction,
// the last point lying on the first so that fans built on it close.
class PointConvexModel {
  public:
    static constexpr int POINT_COUNT = 60;

    Vec2 center;

    // A noisy island outline no longer than `maxLength`, drawn from the
    // global random source (or from the one given).
    static PointConvexModel CreateRandom(Vec2 center, float maxLength);
    static PointConvexModel CreateRandom(Vec2 center, float maxLength, Random& random);

    const std::vector<float>& lengths() const { return _lengths; }
    const std::vector<Vec2>& points() const { return _points; }  // offsets from the centre

  private:
    std::vector<float> _lengths;
    std::vector<Vec2> _points;
};

}  // namespace dg
