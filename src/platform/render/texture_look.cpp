/*
 * Scans RGBA bytes to learn whether the pixels are all fully opaque and all alike, stopping once
 * both are ruled out.
 */
#include "platform/render/texture_look.h"

#include <algorithm>

namespace dg {

TextureLook LookOf(const TextureData& data) {
    TextureLook look;
    const auto& px = data.rgba;
    // With less than one whole pixel there is nothing to judge, so the defaults stand.
    if (px.size() < 4) return look;
    look.opaque = true;
    look.uniform = true;
    for (size_t i = 0; i + 3 < px.size() && (look.opaque || look.uniform); i += 4) {
        look.opaque = look.opaque && px[i + 3] == 255;
        look.uniform = look.uniform && std::equal(&px[i], &px[i + 4], px.data());
    }
    if (look.uniform) look.texel = {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
    return look;
}

}  // namespace dg
