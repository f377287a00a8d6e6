/*
 * Turns an Image into textured quads or a fan in a UIMesh. Populate picks the source and fits the
 * rectangle, first for aspect and then for the shadow margin, and hands the result to the sliced,
 * filled or plain path. The emit helpers work in local space and apply the node's transform to
 * each point, while texture positions travel as fractions of the source region.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas_walk.h"
#include "platform/ui/ui_mesh.h"
#include "platform/ui/ui_sprites.h"

namespace dg {

namespace {
struct Source {
    TextureId texture = 0;
    AtlasRegion uv;
    bool plain = false;  // samples one white point
    const UISprite* sprite = nullptr;
};

// A named sprite wins over a raw texture, and with neither set the image takes its texture from
// the UI atlas.
Source SourceOf(const Image& image) {
    Source s;
    if (!image.sprite.empty()) {
        s.sprite = &UISprites::Get(image.sprite);
        s.texture = s.sprite->drawTexture();
        s.uv = s.sprite->region();
    } else if (image.texture != 0) {
        s.texture = image.texture;
        s.uv = {0, 0, 1, 1};
    } else {
        s.texture = UIAtlas::texture();
        Vec2 w = UIAtlas::WhiteUV();
        // Both ends of the region are the same point, so every fraction samples white and the
        // colour alone shows.
        s.uv = {w.x, w.y, w.x, w.y};
        s.plain = true;
    }
    return s;
}

// A local rectangle with the part [f0, f1] of the texture region on each axis.
void EmitQuad(UIMesh& mesh, const Source& src, const Affine& m, const Rect& r, Vec2 f0, Vec2 f1,
              Color c) {
    // Empty parts are dropped here, so callers may pass zero-width or zero-height pieces, such as
    // the slices of a missing border.
    if (r.width <= 0 || r.height <= 0) return;
    Vec2 corners[4] = {m.Apply(r.min()), m.Apply(Vec2{r.xMax(), r.y}), m.Apply(r.max()),
                       m.Apply(Vec2{r.x, r.yMax()})};
    Vec2 uvs[4] = {src.uv.At(f0.x, f0.y), src.uv.At(f1.x, f0.y), src.uv.At(f1.x, f1.y),
                   src.uv.At(f0.x, f1.y)};
    mesh.Quad(src.texture, corners, uvs, c);
}

// Cuts the rectangle and the picture at the four borders and draws the nine pieces. Requires
// src.sprite to be set.
void EmitSliced(UIMesh& mesh, const Source& src, const Affine& m, const Rect& r, float ppu,
                Color c) {
    const UISprite& s = *src.sprite;
    float k = ppu > 0 ? 1 / ppu : 1;
    float l = s.borderLeft * k, rr = s.borderRight * k, b = s.borderBottom * k, t = s.borderTop * k;
    // Borders wider than the rectangle shrink together rather than overlap.
    if (l + rr > r.width && l + rr > 0) {
        // Both sides scale by one factor: borders of 30 and 30 in a width of 40 become 20 and 20,
        // leaving no middle.
        float f = r.width / (l + rr);
        l *= f;
        rr *= f;
    }
    if (b + t > r.height && b + t > 0) {
        float f = r.height / (b + t);
        b *= f;
        t *= f;
    }
    float w = std::max(1, s.width), h = std::max(1, s.height);
    float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
    float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
    // Texture cuts use the unscaled borders, so a shrunken border still shows its whole strip of
    // the picture.
    float us[4] = {0, s.borderLeft / w, 1 - s.borderRight / w, 1};
    float vs[4] = {0, s.borderBottom / h, 1 - s.borderTop / h, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EmitQuad(mesh, src, m, Rect{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                     {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
}

// The point of the unit square's boundary in the direction `angle` (radians,
// 0 up, clockwise), as fractions from the bottom left.
Vec2 Boundary(float angle) {
    float dx = std::sin(angle), dy = std::cos(angle);
    // Scales the direction until its longer component reaches 0.5, the square's edge. At 45
    // degrees both components reach it, giving the corner (1, 1); at 0 the result is (0.5, 1).
    float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + dx * k, 0.5f + dy * k};
}

// Builds a fan round the centre. For amount 0.5 the angles are 0, 45, 135 and 180 degrees, so the
// fan has five points with the centre.
void EmitRadial(UIMesh& mesh, const Source& src, const Affine& m, const Rect& r, float amount,
                bool clockwise, Color c) {
    const float turn = 2 * kPi;
    float sweep = amount * turn;
    float dir = clockwise ? 1.0f : -1.0f;
    std::vector<float> angles{0};
    // The square's corners sit at odd multiples of 45 degrees; hitting them
    // exactly keeps the edges straight.
    for (int k = 0; k < 4; ++k) {
        float a = (k * 0.25f + 0.125f) * turn;
        // The strict test keeps a corner equal to the sweep from being added twice, since the
        // sweep itself is pushed last.
        if (a < sweep) angles.push_back(a);
    }
    angles.push_back(sweep);
    std::vector<Vec2> points{m.Apply(r.center())}, uvs{src.uv.At(0.5f, 0.5f)};
    for (float a : angles) {
        // The angles are collected as positive values and mirrored only here, so both directions
        // share the same corner list.
        Vec2 f = Boundary(a * dir);
        points.push_back(m.Apply(Vec2{r.x + f.x * r.width, r.y + f.y * r.height}));
        uvs.push_back(src.uv.At(f.x, f.y));
    }
    mesh.Fan(src.texture, points.data(), uvs.data(), static_cast<int>(points.size()), c);
}
// The rectangle grown by the picture's shadow margin.
Rect WithShadow(const UISprite& s, const Rect& r, bool sliced, float ppu) {
    float kx, ky;
    if (sliced) {
        kx = ky = ppu > 0 ? 1 / ppu : 1;
    } else {
        // The body alone must fill r. A picture 120 wide with margins of 10 has a body of 100; in
        // a width of 200 the scale is 2, and the result is 240 wide.
        float bodyW = s.width - s.padLeft - s.padRight, bodyH = s.height - s.padBottom - s.padTop;
        if (bodyW <= 0 || bodyH <= 0) return r;
        kx = r.width / bodyW;
        ky = r.height / bodyH;
    }
    float l = s.padLeft * kx, rr = s.padRight * kx, b = s.padBottom * ky, t = s.padTop * ky;
    return {r.x - l, r.y - b, r.width + l + rr, r.height + b + t};
}
}  // namespace

Vec2 Image::nativeSize() const {
    if (!sprite.empty()) {
        const UISprite& s = UISprites::Get(sprite);
        return {static_cast<float>(s.width), static_cast<float>(s.height)};
    }
    return {};
}

void Image::Populate(UIMesh& mesh, const UIVisit& visit) {
    Color c = color.WithAlpha(color.a * visit.alpha);
    if (c.a <= 0) return;
    Source src = SourceOf(*this);
    const Affine& m = visit.toPixels;
    Rect r = visit.rect;
    if (preserveAspect && src.sprite && src.sprite->width > 0 && src.sprite->height > 0) {
        float aspect = static_cast<float>(src.sprite->width) / src.sprite->height;
        // Takes the largest size of the picture's shape that fits, then centres it: a 200 by 100
        // sprite in a 100 by 100 rectangle becomes 100 by 50.
        float w = std::min(r.width, r.height * aspect), h = w / aspect;
        r = {r.center().x - w / 2, r.center().y - h / 2, w, h};
    }
    bool sliced = type == ImageType::Sliced && src.sprite && src.sprite->sliced();
    if (shadowOutside && src.sprite)
        r = WithShadow(*src.sprite, r, sliced, pixelsPerUnitMultiplier);
    // Only a sprite with borders gets here; a Sliced image without one falls through to the single
    // stretched quad at the end.
    if (sliced) {
        EmitSliced(mesh, src, m, r, pixelsPerUnitMultiplier, c);
        return;
    }
    if (type == ImageType::Filled) {
        float f = Clamp01(fillAmount);
        if (f <= 0) return;
        switch (fillMethod) {
            case FillMethod::Horizontal: {
                bool fromRight = fillOrigin == 1;
                // Rectangle and texture are cut by the same share, so the picture is revealed
                // rather than squeezed. From the right at 0.25, the last quarter of the width
                // shows the texture from 0.75 to 1.
                Rect part{fromRight ? r.xMax() - r.width * f : r.x, r.y, r.width * f, r.height};
                Vec2 f0{fromRight ? 1 - f : 0, 0}, f1{fromRight ? 1 : f, 1};
                EmitQuad(mesh, src, m, part, f0, f1, c);
                return;
            }
            case FillMethod::Vertical: {
                bool fromTop = fillOrigin == 1;
                Rect part{r.x, fromTop ? r.yMax() - r.height * f : r.y, r.width, r.height * f};
                Vec2 f0{0, fromTop ? 1 - f : 0}, f1{1, fromTop ? 1 : f};
                EmitQuad(mesh, src, m, part, f0, f1, c);
                return;
            }
            case FillMethod::Radial360:
                // A full circle is the whole rectangle, so it leaves the switch and is drawn as
                // one quad.
                if (f < 1) {
                    EmitRadial(mesh, src, m, r, f, fillClockwise, c);
                    return;
                }
                break;
        }
    }
    EmitQuad(mesh, src, m, r, {0, 0}, {1, 1}, c);
}

}  // namespace dg
