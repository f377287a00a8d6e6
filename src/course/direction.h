#pragma once
#include "platform/math.h"

namespace dg {

// A rotation quaternion; the catalog only needs rotations about the depth axis.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 0;

    static Quaternion AboutDepth(float degrees);
    Vec3 Rotate(Vec3 v) const;
    bool operator==(const Quaternion&) const = default;
};

// The eight directions, counter-clockwise from up. A directed family of
// entries occupies eight consecutive ids, id + direction.
class Direction {
  public:
    static constexpr int UP = 0;
    static constexpr int UP_LEFT = 1;
    static constexpr int LEFT = 2;
    static constexpr int DOWN_LEFT = 3;
    static constexpr int DOWN = 4;
    static constexpr int DOWN_RIGHT = 5;
    static constexpr int RIGHT = 6;
    static constexpr int UP_RIGHT = 7;
    static constexpr int COUNT = 8;

    // Unit vector of d; other values log "not implemented" and give up.
    static Vec2 GetDirection(int d);
    // Rotation by -45·d degrees (the texture direction of directed terrain);
    // other values log "not implemented" and give the all-zero quaternion.
    static Quaternion GetQuaternion(int d);
    // Rotation by 45·d degrees: turns a template facing +y to face GetDirection(d).
    static Quaternion GetMirrorQuaternion(int d);
};

}  // namespace dg
