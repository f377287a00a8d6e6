#include "autopilot/pursuit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "driving/car.h"
#include "platform/node.h"

namespace dg {

std::vector<Pursuit> PursuitSets() {
    std::vector<Pursuit> sets;
    // The loops could make 24 sets; the cap of 20 leaves clearance 3 with only the first two
    // lookahead pairs.
    for (int clearance : {2, 1, 3})
        for (auto [look, per] : {std::pair{3.0f, 0.15f}, {5.0f, 0.2f}, {2.0f, 0.1f}, {7.0f, 0.3f}})
            for (float gain : {1.0f, 1.6f})
                if (sets.size() < 20) sets.push_back({look, per, gain, clearance});
    return sets;
}

float Follower::Control(const driving::Car& car) {
    if (_route.size() < 2) return 0;
    const Vec2 at = car.node().WorldPosition().xy();
    // The nearest road point, searched a little way on from the last: a
    // frame carries the car a cell at most, and a road that comes back on
    // itself (to fetch a key) must not be taken for its way back.
    size_t best = _index;
    float bestD = 1e30f;
    for (size_t i = _index; i < std::min(_route.size(), _index + WINDOW); ++i) {
        const float d = (_route[i] - at).SqrLength();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    _index = best;
    const float look = _p.lookahead + _p.perSpeed * car.speed().Length();
    size_t t = _index;
    float walked = 0;
    while (t + 1 < _route.size() && walked < look) {
        walked += std::sqrt((_route[t + 1] - _route[t]).SqrLength());
        ++t;
    }
    const Vec2 to = _route[t] - at;
    const float heading = car.node().localRotation * kDeg2Rad;
    float alpha = std::atan2(to.y, to.x) - heading;
    while (alpha > kPi) alpha -= 2 * kPi;
    while (alpha < -kPi) alpha += 2 * kPi;
    const float distance = std::max(1.0f, std::sqrt(to.SqrLength()));
    // The arc through the target point, as a front-wheel angle.
    const float curvature = 2 * std::sin(alpha) / distance;
    const float wheel = std::atan(curvature * driving::Car::LENGTH);
    return std::clamp(_p.gain * wheel / driving::Car::GROUND_MAX_ROTATION_ANGLE, -1.0f, 1.0f);
}

std::vector<Vec2> Detour(const std::vector<Vec2>& route, size_t end, size_t span, float amplitude) {
    std::vector<Vec2> out = route;
    if (route.size() < 3) return out;
    end = std::min(end, route.size() - 2);
    // Starting at 1 or later keeps route[i - 1] valid. With end 10 and span 4, points 6 to 10
    // shift by 0, 0.59, 0.95, 0.95 and 0.59 of the amplitude.
    const size_t begin = end > span ? end - span : 1;
    for (size_t i = begin; i <= end; ++i) {
        Vec2 along = route[std::min(i + 1, route.size() - 1)] - route[i - 1];
        const float l = std::sqrt(along.SqrLength());
        if (l <= 0) continue;
        const Vec2 left{-along.y / l, along.x / l};
        const float t = static_cast<float>(i - begin) / static_cast<float>(end - begin + 1);
        out[i] += left * (amplitude * std::sin(kPi * t));
    }
    return out;
}

}  // namespace dg
