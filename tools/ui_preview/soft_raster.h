#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/render/draw_list.h"

namespace dg::preview {

// An RGBA picture, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Color At(int x, int yFromTop) const;
};

// Draws the screen-space commands of a draw list, in their sorted order, with
// nearest-texel sampling, vertex colours, straight-alpha blending and clip
// rectangles: slow, but enough to see a layout without a GPU.
Picture RasterizeScreen(const DrawList& list, int width, int height, Color clear);
// False with `error` set when any byte could not be written; "-" is standard output.
bool SavePng(const Picture& picture, const std::string& path, std::string& error);

}  // namespace dg::preview
