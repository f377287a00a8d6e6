#pragma once
#include "platform/math.h"

namespace dg {

// A 4 x 4 matrix in column-major order, as GL wants it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
                r.at(row, col) = s;
            }
        return r;
    }
    // Returns (x, y, z, w) of the transformed point (x, y, z, 1).
    void Apply(Vec3 p, float out[4]) const {
        for (int row = 0; row < 4; ++row)
            out[row] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
    }

    // Pixels with the origin at the bottom left to normalised device coordinates.
    static Mat4 ScreenPixels(float width, float height) {
        Mat4 r;
        r.at(0, 0) = 2 / width;
        r.at(1, 1) = 2 / height;
        r.at(2, 2) = -1;
        r.at(0, 3) = -1;
        r.at(1, 3) = -1;
        return r;
    }
};

}  // namespace dg
