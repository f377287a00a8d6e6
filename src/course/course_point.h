#pragma once
#include <cstddef>
#include <string>

namespace dg {

// Brush shapes: a (2n + 1) square, or a disc of radius n + 0.5 cells.
enum class Shape { SQUARE = 0, CIRCLE = 1 };

// An immutable cell position with value equality.
struct Point {
    int x = 0, y = 0;

    static constexpr Point zero() { return {0, 0}; }
    constexpr bool operator==(const Point&) const = default;
    std::string ToString() const {
        return "[x=" + std::to_string(x) + ", y=" + std::to_string(y) + "]";
    }
};

struct PointHash {
    size_t operator()(const Point& p) const { return static_cast<size_t>(p.x ^ p.y); }
};

}  // namespace dg
