/*
 * Supplies the float vector and 2-D transform arithmetic that positions and node placement build
 * on. Vec2 and Vec3 are plain values; Affine joins rotation, scale and translation in the plane
 * and carries depth along as a separate scale and offset. Angles go in and come out in degrees and
 * become radians only for the trigonometric calls.
 */
#pragma once
#include <cmath>

namespace dg {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
    constexpr Vec2 operator/(float k) const { return {x / k, y / k}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float k) { return *this = *this * k; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrLength() const { return x * x + y * y; }
    // A vector of length 1e-12 or less gives zero instead of a division by almost nothing.
    Vec2 Normalized() const {
        float l = Length();
        return l > 1e-12f ? Vec2{x / l, y / l} : Vec2{};
    }
};

constexpr float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
// Positive when `b` lies counter-clockwise of `a`: (1, 0) and (0, 1) give 1.
constexpr float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
inline float Distance(Vec2 a, Vec2 b) {
    return (a - b).Length();
}
// Rotates counter-clockwise by `degrees`.
inline Vec2 Rotate(Vec2 v, float degrees) {
    float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

// A 2-D affine map with a separate depth offset and depth scale: the plane
// transform of a node (rotation about the depth axis, scale, translation).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1;  // columns (a c), (b d): x' = a x + c y + tx
    float tx = 0, ty = 0;
    float tz = 0, sz = 1;

    static Affine Compose(Vec3 position, float degrees, Vec3 scale) {
        return Compose(position, std::cos(degrees * kDeg2Rad), std::sin(degrees * kDeg2Rad), scale);
    }
    // Scale applies first, then rotation, then translation. A quarter turn (cs 0, sn 1) with scale
    // (2, 1) gives a 0, b 2, c -1, d 0, so (1, 0) lands on (0, 2) before the translation.
    static Affine Compose(Vec3 position, float cs, float sn, Vec3 scale) {
        Affine m;
        m.a = cs * scale.x;
        m.b = sn * scale.x;
        m.c = -sn * scale.y;
        m.d = cs * scale.y;
        m.tx = position.x;
        m.ty = position.y;
        m.tz = position.z;
        m.sz = scale.z;
        return m;
    }
    // The right-hand map is applied first: (m * o).Apply(p) matches m.Apply(o.Apply(p)), which is
    // why parents stand on the left.
    Affine operator*(const Affine& o) const {
        Affine m;
        m.a = a * o.a + c * o.b;
        m.b = b * o.a + d * o.b;
        m.c = a * o.c + c * o.d;
        m.d = b * o.c + d * o.d;
        m.tx = a * o.tx + c * o.ty + tx;
        m.ty = b * o.tx + d * o.ty + ty;
        m.sz = sz * o.sz;
        m.tz = sz * o.tz + tz;
        return m;
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec3 Apply(Vec3 p) const { return Vec3(Apply(p.xy()), sz * p.z + tz); }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine Inverse() const {
        float det = a * d - b * c;
        Affine m;
        // A flattened map, for example one with a zero scale, has no inverse; the identity comes
        // back, its depth part included.
        if (std::fabs(det) < 1e-20f) return m;
        float inv = 1.0f / det;
        m.a = d * inv;
        m.b = -b * inv;
        m.c = -c * inv;
        m.d = a * inv;
        // Undoes the translation with the already inverted a to d, so those must be set first.
        m.tx = -(m.a * tx + m.c * ty);
        m.ty = -(m.b * tx + m.d * ty);
        m.sz = std::fabs(sz) < 1e-20f ? 1 : 1 / sz;
        m.tz = -tz * m.sz;
        return m;
    }
    // Reads the direction of the turned x axis, so a negative x scale shows up as an extra half
    // turn.
    float RotationDegrees() const { return std::atan2(b, a) * kRad2Deg; }
};

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
// `t` is not clamped; values outside 0 to 1 run past the ends.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// Angle in (-180, 180] from `from` to `to`.
inline float DeltaAngle(float from, float to) {
    // fmod keeps the sign of its input, so both ends need correcting: 350 to 10 gives -340 and
    // then 20, and exactly -180 becomes 180.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace dg
