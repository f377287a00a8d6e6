/*
 * Decodes an image file into packed 8-bit RGB and measures it by colour. Load fills the buffer
 * that Share and DistinctColours then read, so it has to succeed first. Before that, both measures
 * give 0.
 */
#pragma once
// A screenshot read back for checks on its colours.
#include <stb_image.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/color.h"

namespace dg {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool Load(const std::string& path) {
        int n = 0;
        unsigned char* px = stbi_load(path.c_str(), &width, &height, &n, 3);
        if (!px) return false;
        rgb.assign(px, px + static_cast<size_t>(width) * height * 3);
        stbi_image_free(px);
        return true;
    }
    // Share of the pixels within `tolerance` (per channel, 0..255) of `c`.
    double Share(Color c, int tolerance = 12) const {
        size_t hits = 0, n = rgb.size() / 3;
        // Adding 0.5 before truncating rounds to nearest, so a channel that comes to 62.99 is
        // matched as 63.
        int want[3] = {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                       static_cast<int>(c.b * 255 + 0.5f)};
        for (size_t i = 0; i < n; ++i) {
            bool near = true;
            for (int k = 0; k < 3; ++k) near &= std::abs(rgb[i * 3 + k] - want[k]) <= tolerance;
            hits += near;
        }
        return n ? static_cast<double>(hits) / n : 0;
    }
    size_t DistinctColours() const {
        // One flag for each possible 24-bit colour, indexed by red, green and blue packed as
        // 0xRRGGBB, so repeats count once.
        std::vector<bool> seen(1 << 24);
        size_t count = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
            size_t key = (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
            if (!seen[key]) ++count;
            seen[key] = true;
        }
        return count;
    }
};

}  // namespace dg
