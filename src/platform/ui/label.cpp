/*
 * Lays out a label's text, caches the result and draws it as one quad per visible glyph. Drawing
 * and caret queries go through Layout and the _draw cache, while size queries use _measure, so
 * measuring does not throw away the layout used for drawing. Populate sends the drawn layout to
 * EmitGlyphs, once for the letters and, with a rim, several times before that.
 */
#include "platform/ui/label.h"

#include <cmath>

#include "platform/node.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/font.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_mesh.h"

namespace dg {

namespace {
// Far wider than any screen: "no wrapping" for measuring.
constexpr float kUnbounded = 1e7f;

// Every corner samples the atlas's white point, so the box is a solid colour. At size 100 it is 44
// wide and 62 high, standing on the baseline.
void EmitBox(UIMesh& mesh, const Affine& m, const LaidGlyph& g, Color c) {
    // A stand-in letter when the font is missing.
    Rect r{g.x + g.inset + 0.08f * g.size, g.baseline, 0.44f * g.size, 0.62f * g.size};
    Vec2 corners[4] = {m.Apply(r.min()), m.Apply(Vec2{r.xMax(), r.y}), m.Apply(r.max()),
                       m.Apply(Vec2{r.x, r.yMax()})};
    Vec2 w = UIAtlas::WhiteUV();
    Vec2 uvs[4] = {w, w, w, w};
    mesh.Quad(UIAtlas::texture(), corners, uvs, c);
}
}  // namespace

TextSettings Label::settings() const {
    TextSettings s;
    s.fontSize = fontSize;
    s.bold = bold;
    s.color = color;
    s.alignment = alignment;
    s.wrap = wrap;
    s.rich = richText;
    s.tabular = tabularFigures;
    s.lineSpacing = lineSpacing;
    return s;
}

// Lays out again only when the text, settings or rectangle differ from the stored ones. Each cache
// holds one layout, so the returned reference shows new content after a later call with other
// inputs. A new setting that affects layout must take part in the TextSettings comparison, or
// stale layouts will be returned.
const TextLayout& Label::Cached(Cache& cache, const Rect& rect, bool wrapText) const {
    TextSettings s = settings();
    s.wrap = wrapText;
    if (!cache.valid || cache.text != text || !(cache.settings == s) || !(cache.rect == rect)) {
        cache.valid = true;
        cache.text = text;
        cache.settings = s;
        cache.rect = rect;
        cache.layout = LayoutText(text, s, rect);
    }
    return cache.layout;
}

const TextLayout& Label::Layout(const Rect& rect) const {
    return Cached(_draw, rect, wrap);
}

float Label::preferredWidth() const {
    return Cached(_measure, Rect{0, 0, kUnbounded, 0}, false).width;
}

float Label::PreferredHeightForWidth(float width) const {
    // Without wrapping the width has no effect on the lines, so the key is the same as in
    // preferredWidth and both share one layout. With wrapping, the two queries replace each
    // other's entry.
    return Cached(_measure, Rect{0, 0, wrap ? width : kUnbounded, 0}, wrap).height;
}

float Label::preferredHeight() const {
    return PreferredHeightForWidth(NodeRect(node()).width);
}

std::string Label::plainText() const {
    return richText ? StripRichText(text) : text;
}

Vec2 Label::caretPosition() const {
    return Layout(NodeRect(node())).caret;
}

float Label::lineHeight() const {
    FaceMetrics m = MetricsOf(Fonts::Get(bold ? FontFace::Bold : FontFace::Regular));
    // The metrics are fractions of the font size: ascent 0.9, descent 0.2 and no gap at size 36
    // give 39.6 with a line spacing of 1.
    return (m.ascent + m.descent + m.lineGap) * fontSize * lineSpacing;
}

void Label::Populate(UIMesh& mesh, const UIVisit& visit) {
    if (text.empty()) return;
    const TextLayout& layout = Layout(visit.rect);
    if (outlineWidth > 0 && outlineColor.a > 0) {
        // The rim: every glyph again in the rim colour, stepped round a
        // circle of the rim's width, under the letters.
        constexpr int kSteps = 16;
        for (int i = 0; i < kSteps; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / kSteps;
            // The offset is in canvas units and is added before the transform, so the rim scales
            // with the text.
            EmitGlyphs(mesh, visit, layout, Vec2{std::cos(a), std::sin(a)} * outlineWidth,
                       &outlineColor);
        }
    }
    // Drawn last so the letters lie over the rim; a null tint keeps each glyph's own colour.
    EmitGlyphs(mesh, visit, layout, {}, nullptr);
}

// Adds a quad for each glyph that has a bitmap and is not fully transparent. A tint replaces the
// glyph's colour, including its alpha, before the node's alpha is applied.
void Label::EmitGlyphs(UIMesh& mesh, const UIVisit& visit, const TextLayout& layout, Vec2 offset,
                       const Color* tint) const {
    const Affine& m = visit.toPixels;
    // Unrotated text drawn at its atlas size lands on whole pixels: crisp.
    bool axisAligned = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
    for (const LaidGlyph& g : layout.glyphs) {
        Color base = tint ? *tint : g.color;
        Color c = base.WithAlpha(base.a * visit.alpha);
        if (c.a <= 0) continue;
        const Font* font = Fonts::Get(g.bold ? FontFace::Bold : FontFace::Regular);
        if (!font) {
            LaidGlyph moved = g;
            moved.x += offset.x;
            moved.baseline += offset.y;
            EmitBox(mesh, m, moved, c);
            continue;
        }
        // Glyphs are fetched at their size on screen rather than in canvas units, so scaled
        // canvases do not stretch small bitmaps.
        int px = Fonts::PixelSize(g.size * visit.canvasScale);
        const GlyphBitmap& bm = font->Glyph(g.codepoint, px);
        if (bm.entry < 0) continue;
        float k = g.size / static_cast<float>(px);  // canvas units per atlas pixel
        Vec2 pen{g.x + g.inset + offset.x, g.baseline + offset.y};
        Vec2 corners[4];
        // For a glyph of size 36 fetched at 72 pixels, k is 0.5; a transform scale of 2 makes the
        // product 1, and the glyph is snapped. The tolerance of 2 percent allows for a pixel size
        // that differs slightly from the exact one.
        if (axisAligned && std::fabs(m.a * k - 1) < 0.02f && std::fabs(m.d * k - 1) < 0.02f) {
            Vec2 p = m.Apply(pen);
            // Only the pen is rounded; the bitmap's own offsets are then added as pixels, so its
            // size is not altered.
            p = {std::round(p.x), std::round(p.y)};
            corners[0] = {p.x + bm.x0, p.y + bm.y0};
            corners[1] = {p.x + bm.x1, p.y + bm.y0};
            corners[2] = {p.x + bm.x1, p.y + bm.y1};
            corners[3] = {p.x + bm.x0, p.y + bm.y1};
        } else {
            // Rotated or rescaled text takes the bitmap box back to canvas units and transforms
            // each corner.
            corners[0] = m.Apply(Vec2{pen.x + bm.x0 * k, pen.y + bm.y0 * k});
            corners[1] = m.Apply(Vec2{pen.x + bm.x1 * k, pen.y + bm.y0 * k});
            corners[2] = m.Apply(Vec2{pen.x + bm.x1 * k, pen.y + bm.y1 * k});
            corners[3] = m.Apply(Vec2{pen.x + bm.x0 * k, pen.y + bm.y1 * k});
        }
        AtlasRegion uv = UIAtlas::Region(bm.entry);
        Vec2 uvs[4] = {uv.At(0, 0), uv.At(1, 0), uv.At(1, 1), uv.At(0, 1)};
        mesh.Quad(UIAtlas::texture(), corners, uvs, c);  // after Glyph: the atlas may have grown
    }
}

}  // namespace dg
