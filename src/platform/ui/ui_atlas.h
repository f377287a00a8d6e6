#pragma once
#include <cstdint>

#include "platform/math.h"
#include "platform/render/draw_list.h"

namespace dg {

// Texture coordinates of an atlas entry, as the sprite renderer uses them:
// u to the right, v up from the bottom of the picture (v0 bottom, v1 top).
struct AtlasRegion {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // The point at fractions fx (from the left) and fy (from the bottom).
    Vec2 At(float fx, float fy) const { return {u0 + (u1 - u0) * fx, v0 + (v1 - v0) * fy}; }
};

// One texture shared by the UI pictures and the glyphs of every label, so a
// screen of widgets draws in few calls. Entries are packed with stb_rect_pack;
// when the texture is full it doubles (up to 4096) and everything is packed
// again, which is why callers keep entry numbers and ask for coordinates
// each time they draw.
class UIAtlas {
  public:
    using Entry = int;  // -1: none
    static constexpr int kMaxSize = 4096;

    // A picture with straight alpha, rows from the top. Its edge pixels are
    // repeated into the gutter so filtering never bleeds a neighbour in.
    static Entry AddPicture(int width, int height, const uint8_t* rgba);
    // A glyph: white with the given coverage as alpha.
    static Entry AddCoverage(int width, int height, const uint8_t* coverage);
    static AtlasRegion Region(Entry entry);
    // The middle of a white block: plain colour quads sample only this point.
    static Vec2 WhiteUV();
    static TextureId texture();
    static int size();
    // Hands changed pixels to the texture registry (once per frame at most).
    static void Upload();
    static void Reset();
};

}  // namespace dg
