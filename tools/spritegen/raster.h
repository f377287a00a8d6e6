#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sprite_source.h"

namespace dg::sprite {

// 8-bit RGBA, rows top to bottom, straight (not premultiplied) alpha. Fully transparent
// pixels carry their neighbours' colour so filtering never pulls in a dark fringe.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

Image RenderSprite(const SpriteDef& def);
void WritePng(const std::string& path, const Image& image);

// All sprites on one mid-blue sheet, each at full size, tinted, and shrunk to 40 px, for review.
Image ContactSheet(const std::vector<Image>& images);

}  // namespace dg::sprite
