#pragma once
#include <cmath>
#include <vector>

namespace dg::sprite {

struct Vec2 {
    double x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, double k) {
    return {a.x * k, a.y * k};
}
inline double Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline double Length(Vec2 a) {
    return std::sqrt(Dot(a, a));
}
// Rotates by `degrees`; with y pointing down, positive turns clockwise on screen.
Vec2 Rotate(Vec2 p, double degrees);

// Signed distances: negative inside, positive outside, zero on the edge. Angles are degrees,
// 0 along +x, growing clockwise on screen (y points down).
double CircleDistance(Vec2 p, Vec2 centre, double radius);
double RingDistance(Vec2 p, Vec2 centre, double radius, double width);
double RoundRectDistance(Vec2 p, Vec2 centre, Vec2 half_size, double radius);
double SegmentDistance(Vec2 p, Vec2 a, Vec2 b, double width);  // round caps
double ArcDistance(Vec2 p, Vec2 centre, double radius, double width, double from, double to);
double PolygonDistance(Vec2 p, const std::vector<Vec2>& points);
// Near the edge this is close to the true distance, which is all antialiasing needs.
double EllipseDistance(Vec2 p, Vec2 centre, Vec2 radii);
// A disc whose edge swells into `lobes` round petals: r(a) = radius * (1 + amount * cos(lobes a)).
double FlowerDistance(Vec2 p, Vec2 centre, double radius, int lobes, double amount);
// Points of a star, alternating outer and inner radius, the first pointing up.
std::vector<Vec2> StarPoints(Vec2 centre, int points, double outer, double inner);

}  // namespace dg::sprite
