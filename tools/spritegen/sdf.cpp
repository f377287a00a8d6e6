/*
 * Computes signed distances from a point to basic shapes, in whatever unit the arguments use.
 * Stroked shapes take the distance to a centre line and subtract half the width, while filled ones
 * measure to the outline and make the inside negative. The functions keep no state and can be
 * called in any order. StarPoints only produces corners, which are meant to be passed on to
 * PolygonDistance.
 */
#include "sdf.h"

#include <algorithm>

namespace dg::sprite {

Vec2 Rotate(Vec2 p, double degrees) {
    double a = degrees * M_PI / 180.0;
    double c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

double CircleDistance(Vec2 p, Vec2 centre, double radius) {
    return Length(p - centre) - radius;
}

double RingDistance(Vec2 p, Vec2 centre, double radius, double width) {
    return std::fabs(Length(p - centre) - radius) - width / 2;
}

double RoundRectDistance(Vec2 p, Vec2 centre, Vec2 half_size, double radius) {
    // A radius beyond the shorter half side is capped: half sizes 10 and 5 with radius 8 use 5,
    // which gives a capsule.
    radius = std::min({radius, half_size.x, half_size.y});
    Vec2 d = p - centre;
    // Measures from a box shrunk by the radius. At the centre of a box with half sizes 10 and 5
    // and radius 2, q is (-8, -3), so the result is 0 - 3 - 2 = -5.
    Vec2 q{std::fabs(d.x) - half_size.x + radius, std::fabs(d.y) - half_size.y + radius};
    Vec2 outside{std::max(q.x, 0.0), std::max(q.y, 0.0)};
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0) - radius;
}

double SegmentDistance(Vec2 p, Vec2 a, Vec2 b, double width) {
    Vec2 pa = p - a, ba = b - a;
    double len2 = Dot(ba, ba);
    // The nearest point is clamped to the segment, which makes the caps round. When both ends
    // coincide, h is 0 and the shape becomes a dot.
    double h = len2 > 0 ? std::clamp(Dot(pa, ba) / len2, 0.0, 1.0) : 0.0;
    return Length(pa - ba * h) - width / 2;
}

double ArcDistance(Vec2 p, Vec2 centre, double radius, double width, double from, double to) {
    Vec2 d = p - centre;
    double span = std::fmod(to - from, 360.0);
    // Brings the span into (0, 360]: from 350 to 10 gives -340 and then 20, while equal angles
    // give a full ring.
    if (span <= 0) span += 360.0;
    double angle = std::atan2(d.y, d.x) * 180.0 / M_PI;
    double rel = std::fmod(angle - from, 360.0);
    if (rel < 0) rel += 360.0;
    if (rel <= span) return std::fabs(Length(d) - radius) - width / 2;
    auto end = [&](double deg) {
        double a = deg * M_PI / 180.0;
        return centre + Vec2{std::cos(a), std::sin(a)} * radius;
    };
    // Outside the span, the nearer end point decides, giving round caps.
    double cap = std::min(Length(p - end(from)), Length(p - end(from + span)));
    return cap - width / 2;
}

// Keeps the smallest squared distance over all edges and takes one root at the end. The sign flips
// at each crossing, so winding direction does not matter. Fewer than three corners count as far
// away.
double PolygonDistance(Vec2 p, const std::vector<Vec2>& v) {
    if (v.size() < 3) return 1e9;
    double d = Dot(p - v[0], p - v[0]);
    double sign = 1.0;
    // j trails i and starts at the last corner, so the closing edge is included.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i];
        Vec2 w = p - v[i];
        double h = std::clamp(Dot(w, e) / Dot(e, e), 0.0, 1.0);
        Vec2 b = w - e * h;
        d = std::min(d, Dot(b, b));
        // Crossing count decides inside or outside.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

double EllipseDistance(Vec2 p, Vec2 centre, Vec2 radii) {
    Vec2 d = p - centre;
    double k0 = Length({d.x / radii.x, d.y / radii.y});
    double k1 = Length({d.x / (radii.x * radii.x), d.y / (radii.y * radii.y)});
    // Only the centre gives zero here, and the division below would fail there.
    if (k1 == 0) return -std::min(radii.x, radii.y);
    return k0 * (k0 - 1.0) / k1;
}

double FlowerDistance(Vec2 p, Vec2 centre, double radius, int lobes, double amount) {
    Vec2 d = p - centre;
    double len = Length(d);
    double a = std::atan2(d.y, d.x) - M_PI / 2;  // a petal points up
    double r = radius * (1 + amount * std::cos(lobes * a));
    double dr = -radius * amount * lobes * std::sin(lobes * a);  // d r / d angle
    double slope = len > 1e-9 ? dr / len : 0.0;
    // Dividing by the slope term turns the gap along the ray into an approximate distance at right
    // angles to the edge.
    return (len - r) / std::sqrt(1 + slope * slope);
}

// Five points give ten corners, 36 degrees apart.
std::vector<Vec2> StarPoints(Vec2 centre, int points, double outer, double inner) {
    std::vector<Vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        double a = -M_PI / 2 + i * M_PI / points;
        double r = i % 2 == 0 ? outer : inner;
        out.push_back(centre + Vec2{std::cos(a), std::sin(a)} * r);
    }
    return out;
}

}  // namespace dg::sprite
