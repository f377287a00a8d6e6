#pragma once

namespace dg {

// Where content sits inside a rectangle (text in a label, children in a layout).
enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// 0 left, 0.5 centre, 1 right.
inline float AlignX(Alignment a) {
    return static_cast<int>(a) % 3 * 0.5f;
}
// 1 top, 0.5 middle, 0 bottom.
inline float AlignY(Alignment a) {
    return 1 - static_cast<int>(a) / 3 * 0.5f;
}

}  // namespace dg
