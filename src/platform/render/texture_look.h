#pragma once
#include "platform/color.h"
#include "platform/render/textures.h"

namespace dg {

// What a renderer may skip for a picture: blending when nothing in it is
// see-through, sampling when it is one colour (the plain square of flat
// tiles and veils).
struct TextureLook {
    bool opaque = false;   // every texel has full alpha
    bool uniform = false;  // every texel is `texel`
    Color texel;
};

TextureLook LookOf(const TextureData& data);

}  // namespace dg
