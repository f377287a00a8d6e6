/*
 * Loads TrueType faces and serves their metrics, advances and glyph bitmaps. Fonts::Get loads each
 * face on first request and hands out a pointer that it keeps owning. Font computes advances and
 * bitmaps on demand and caches them, with bitmaps placed in the UI atlas. MetricsOf and AdvanceOf
 * accept a null font, so text can be measured without a font file.
 */
#include "platform/ui/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/log.h"

namespace dg {

struct Font::Info {
    stbtt_fontinfo info;
};

namespace {
constexpr char kDefaultDir[] = "/usr/share/fonts/truetype/dejavu";

struct FontSet {
    std::string dir = kDefaultDir;
    bool tried[2] = {false, false};
    std::unique_ptr<Font> fonts[2];
};

FontSet& S() {
    static FontSet s;
    return s;
}

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
}  // namespace

// Defined here because destroying the unique_ptr needs the complete Info type.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::unique_ptr<Font> f(new Font());
    // stb_truetype keeps pointing into these bytes, so _data must stay unchanged for as long as
    // _info is used.
    f->_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f->_info = std::make_unique<Info>();
    if (f->_data.size() < 12) return nullptr;
    int offset = stbtt_GetFontOffsetForIndex(f->_data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->_info->info, f->_data.data(), offset)) return nullptr;
    // One over the units per em: at 2048 units, an advance of 1024 becomes 0.5 em. Advance needs
    // this set before the digit loop below.
    f->_emScale = stbtt_ScaleForMappingEmToPixels(&f->_info->info, 1);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->_info->info, &ascent, &descent, &gap);
    f->_metrics = {ascent * f->_emScale, -descent * f->_emScale, gap * f->_emScale};
    for (char32_t c = '0'; c <= '9'; ++c)
        f->_digitAdvance = std::max(f->_digitAdvance, f->Advance(c));
    return f;
}

float Font::Advance(char32_t cp) const {
    auto it = _advances.find(cp);
    if (it != _advances.end()) return it->second;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&_info->info, static_cast<int>(cp), &advance, &bearing);
    float a = advance * _emScale;
    _advances.emplace(cp, a);
    return a;
}

const GlyphBitmap& Font::Glyph(char32_t cp, int px) const {
    // The code point sits above 16 bits of pixel size: 0x41 at 32 pixels gives 0x410020.
    uint64_t key = (static_cast<uint64_t>(cp) << 16) | static_cast<uint64_t>(px & 0xFFFF);
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return it->second;
    GlyphBitmap g;
    float scale = stbtt_ScaleForMappingEmToPixels(&_info->info, static_cast<float>(px));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&_info->info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1,
                                &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        std::vector<unsigned char> coverage(static_cast<size_t>(w) * h);
        stbtt_MakeCodepointBitmap(&_info->info, coverage.data(), w, h, w, scale, scale,
                                  static_cast<int>(cp));
        g.entry = UIAtlas::AddCoverage(w, h, coverage.data());
        // The atlas entry carries a one-pixel transparent frame.
        g.x0 = static_cast<float>(x0 - 1);
        g.x1 = static_cast<float>(x1 + 1);
        // stb_truetype's y points down, so the box is flipped: y0 = -20 and y1 = 5 become -6 and
        // 21, frame included.
        g.y0 = static_cast<float>(-y1 - 1);
        g.y1 = static_cast<float>(-y0 + 1);
    }
    // Blank glyphs are cached too, with entry -1. The returned reference survives later
    // insertions, as unordered_map does not move its elements.
    return _glyphs.emplace(key, g).first->second;
}

const Font* Fonts::Get(FontFace face) {
    FontSet& s = S();
    int i = face == FontFace::Bold ? 1 : 0;
    if (!s.tried[i]) {
        // Set before loading, so a failure is neither retried nor logged again until Reset.
        s.tried[i] = true;
        std::string path = s.dir + (i ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
        s.fonts[i] = Font::Load(path);
        if (!s.fonts[i]) Log::Error("missing or unreadable UI font " + path + "; drawing boxes");
    }
    return s.fonts[i].get();
}

int Fonts::PixelSize(float pixels) {
    if (!std::isfinite(pixels)) return 1;
    int px = static_cast<int>(std::lround(std::clamp(pixels, 1.0f, 512.0f)));
    // Rounds to multiples of 4: 65 becomes 64, 66 becomes 68.
    if (px > 64) px = (px + 2) / 4 * 4;
    return px;
}

void Fonts::SetDirectory(const std::string& dir) {
    // Must come first, since Reset also restores the default directory.
    Reset();
    S().dir = dir;
}

void Fonts::Reset() {
    // Destroys the loaded fonts, so pointers from an earlier Get are no longer valid.
    S() = FontSet();
}

FaceMetrics MetricsOf(const Font* font) {
    return font ? font->metrics() : FaceMetrics{};
}

float AdvanceOf(const Font* font, char32_t cp, bool tabular) {
    if (!font) return cp == ' ' ? 0.3f : 0.6f;
    if (tabular && IsDigit(cp)) return font->DigitAdvance();
    return font->Advance(cp);
}

}  // namespace dg
