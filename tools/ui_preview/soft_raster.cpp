/*
 * Draws a draw list into a byte picture on the CPU. RasterizeScreen fills the background, walks
 * the commands in sorted order and hands their index triples to Triangle, which samples the
 * texture, tints it and blends it into the picture. There is no depth test: later triangles go
 * over earlier ones, so the sorted order alone decides what is on top. Draw coordinates have y
 * running up while picture rows run down, and the flip happens where a pixel is written.
 */
#include "soft_raster.h"

#include "platform/render/png_writer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/textures.h"

namespace dg::preview {

namespace {
struct Texel {
    float r, g, b, a;
};

// Coordinates outside 0..1 take the nearest edge texel. A texture without pixels reads as opaque
// white, which leaves the vertex colour unchanged.
Texel Sample(const TextureData& t, float u, float v) {
    if (t.width <= 0 || t.height <= 0) return {1, 1, 1, 1};
    // v runs up from the bottom row of the picture.
    int x = std::clamp(static_cast<int>(std::floor(u * t.width)), 0, t.width - 1);
    // With height 4, v = 1 gives row 0, the top; v = 0 gives 4, which the clamp brings back to row
    // 3.
    int y = std::clamp(static_cast<int>(std::floor((1 - v) * t.height)), 0, t.height - 1);
    const uint8_t* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

// Twice the signed area of the triangle a, b, p: for (0,0), (4,0), (0,3) it is 12. The sign tells
// on which side of the line from a to b the point lies.
float Edge(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

void Triangle(Picture& pic, const TextureData& tex, const DrawVertex& a, const DrawVertex& b,
              const DrawVertex& c, int cx0, int cy0, int cx1, int cy1) {
    float area = Edge(a.x, a.y, b.x, b.y, c.x, c.y);
    if (std::fabs(area) < 1e-8f) return;
    // The clip bounds must already lie inside the picture, because pixels are written without a
    // further check.
    int x0 = std::max(cx0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(cx1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(cy0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(cy1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // Dividing by the signed area makes the weights positive inside for either winding, so
            // no triangle is culled for facing away.
            float w0 = Edge(b.x, b.y, c.x, c.y, px, py) / area;
            float w1 = Edge(c.x, c.y, a.x, a.y, px, py) / area;
            float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            float u = w0 * a.u + w1 * b.u + w2 * c.u;
            float v = w0 * a.v + w1 * b.v + w2 * c.v;
            Texel t = Sample(tex, u, v);
            auto mix = [&](uint8_t ca, uint8_t cb, uint8_t cc) {
                return (w0 * ca + w1 * cb + w2 * cc) / 255.f;
            };
            float r = t.r * mix(a.r, b.r, c.r), g = t.g * mix(a.g, b.g, c.g);
            float bl = t.b * mix(a.b, b.b, c.b), al = t.a * mix(a.a, b.a, c.a);
            uint8_t* d = &pic.rgba[(static_cast<size_t>(pic.height - 1 - y) * pic.width + x) * 4];
            auto blend = [&](uint8_t& dst, float src) {
                // Adding 0.5 rounds to the nearest byte: white at alpha 0.5 over black gives 128.
                dst = static_cast<uint8_t>(
                    std::clamp((src * al + dst / 255.f * (1 - al)) * 255.f + 0.5f, 0.f, 255.f));
            };
            blend(d[0], r);
            blend(d[1], g);
            blend(d[2], bl);
            d[3] = 255;
        }
}
}  // namespace

// There is no bounds check: both coordinates must lie inside the picture.
Color Picture::At(int x, int yFromTop) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(yFromTop) * width + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

Picture RasterizeScreen(const DrawList& list, int width, int height, Color clear) {
    Picture pic;
    // A zero or negative size becomes 1, so the picture has at least one pixel.
    pic.width = std::max(1, width);
    pic.height = std::max(1, height);
    pic.rgba.resize(static_cast<size_t>(pic.width) * pic.height * 4);
    for (size_t i = 0; i < pic.rgba.size(); i += 4) {
        pic.rgba[i] = static_cast<uint8_t>(clear.r * 255);
        pic.rgba[i + 1] = static_cast<uint8_t>(clear.g * 255);
        pic.rgba[i + 2] = static_cast<uint8_t>(clear.b * 255);
        pic.rgba[i + 3] = 255;
    }
    const auto& vs = list.vertices();
    const auto& is = list.indices();
    for (uint32_t ci : list.SortedOrder()) {
        const DrawCommand& cmd = list.commands()[ci];
        if (cmd.space != DrawSpace::Screen) continue;
        const TextureData& tex = Textures::Get(cmd.texture);
        int cx0 = 0, cy0 = 0, cx1 = pic.width, cy1 = pic.height;
        if (cmd.hasClip) {
            // Fractional clip edges round outwards: clipX 10.4 with clipW 5 keeps columns 10 to
            // 15. A clip wholly off the picture leaves an empty range, and nothing is drawn.
            cx0 = std::max(cx0, static_cast<int>(std::floor(cmd.clipX)));
            cy0 = std::max(cy0, static_cast<int>(std::floor(cmd.clipY)));
            cx1 = std::min(cx1, static_cast<int>(std::ceil(cmd.clipX + cmd.clipW)));
            cy1 = std::min(cy1, static_cast<int>(std::ceil(cmd.clipY + cmd.clipH)));
        }
        // Indices left over after the last full triple are ignored: 7 indices draw two triangles.
        for (uint32_t k = 0; k + 2 < cmd.indexCount; k += 3) {
            uint32_t i = cmd.firstIndex + k;
            Triangle(pic, tex, vs[is[i]], vs[is[i + 1]], vs[is[i + 2]], cx0, cy0, cx1, cy1);
        }
    }
    return pic;
}

bool SavePng(const Picture& p, const std::string& path, std::string& error) {
    return WritePngFile(path, p.rgba.data(), p.width, p.height, 4, error);
}

}  // namespace dg::preview
