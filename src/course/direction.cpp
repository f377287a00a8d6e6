/*
 * Turns a direction number from 0 to 7 into a unit vector or a rotation by table lookup. Other
 * values are logged and get a fallback, so the tables are not read out of bounds.
 */
#include "course/direction.h"

#include <cmath>

#include "platform/log.h"

namespace dg {

namespace {

constexpr float kDiagonal = 0.70710678118654752f;
constexpr Vec2 kDirections[Direction::COUNT] = {
    {0, 1},  {-kDiagonal, kDiagonal}, {-1, 0}, {-kDiagonal, -kDiagonal},
    {0, -1}, {kDiagonal, -kDiagonal}, {1, 0},  {kDiagonal, kDiagonal},
};
// These are -45·d brought into the range above -180 up to 180: d = 5 gives -225, stored as 135.
constexpr float kAngles[Direction::COUNT] = {0, -45, -90, -135, 180, 135, 90, 45};

bool IsDirection(int d) {
    return d >= 0 && d < Direction::COUNT;
}

}  // namespace

Quaternion Quaternion::AboutDepth(float degrees) {
    float half = degrees * kDeg2Rad * 0.5f;
    return {0, 0, std::sin(half), std::cos(half)};
}

Vec3 Quaternion::Rotate(Vec3 v) const {
    // v' = v + 2w (q × v) + 2 q × (q × v), with q the vector part.
    Vec3 q{x, y, z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    Vec3 t = cross(q, v) * 2.0f;
    return v + t * w + cross(q, t);
}

Vec2 Direction::GetDirection(int d) {
    if (!IsDirection(d)) {
        Log::Error("not implemented");
        return {0, 1};
    }
    return kDirections[d];
}

Quaternion Direction::GetQuaternion(int d) {
    if (!IsDirection(d)) {
        Log::Error("not implemented");
        return {};
    }
    return Quaternion::AboutDepth(kAngles[d]);
}

Quaternion Direction::GetMirrorQuaternion(int d) {
    Quaternion q = GetQuaternion(d);
    q.x = -q.x;
    // As x is 0, negating w is what reverses the rotation: for d = 2, -90 degrees becomes 90,
    // which turns up into left.
    q.w = -q.w;
    return q;
}

}  // namespace dg
