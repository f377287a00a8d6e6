/*
 * A plain colour value; the helpers return changed copies.
 */
#pragma once
#include <cstdint>

namespace dg {

// An RGBA colour with components in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    // 0xFF8000 gives r = 1, g = 128/255 (about 0.5) and b = 0; bits above the low 24 are ignored.
    static constexpr Color Hex(uint32_t rgb, float alpha = 1) {
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
                alpha};
    }
    constexpr Color Scaled(float k) const { return {r * k, g * k, b * k, a}; }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace dg
