#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/ui_atlas.h"

namespace dg {

enum class FontFace { Regular, Bold };

// A glyph rasterised at one pixel size, placed in the UI atlas. The box is in
// pixels around the pen position on the baseline, y up.
struct GlyphBitmap {
    UIAtlas::Entry entry = -1;  // -1: nothing to draw (a space)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Vertical metrics in em units (multiply by the font size).
struct FaceMetrics {
    float ascent = 0.8f;
    float descent = 0.2f;  // below the baseline, positive
    float lineGap = 0;
};

// One TrueType face read with stb_truetype. Advances are in em units so
// layout does not depend on the screen; bitmaps are made per pixel size.
class Font {
  public:
    static std::unique_ptr<Font> Load(const std::string& path);  // nullptr when unreadable
    ~Font();

    const FaceMetrics& metrics() const { return _metrics; }
    float Advance(char32_t codepoint) const;
    // The widest digit: every digit advances by this with tabular figures.
    float DigitAdvance() const { return _digitAdvance; }
    const GlyphBitmap& Glyph(char32_t codepoint, int pixelSize) const;

  private:
    Font() = default;
    struct Info;
    std::vector<unsigned char> _data;
    std::unique_ptr<Info> _info;
    FaceMetrics _metrics;
    float _emScale = 0;  // em units per font unit
    float _digitAdvance = 0;
    mutable std::unordered_map<char32_t, float> _advances;
    mutable std::unordered_map<uint64_t, GlyphBitmap> _glyphs;
};

// The UI faces: DejaVu Sans Book and Bold.
class Fonts {
  public:
    // nullptr when the face's file is missing or unreadable (reported once);
    // labels then draw boxes in place of letters.
    static const Font* Get(FontFace face);
    // The pixel size glyphs are rasterised at for a size in pixels: sizes are
    // rounded (and coarser above 64) so animations do not fill the atlas.
    static int PixelSize(float pixels);
    static void SetDirectory(const std::string& dir);  // default: the system's DejaVu folder
    static void Reset();
};

// Metrics and advances that fall back to box-shaped stand-ins without a font.
FaceMetrics MetricsOf(const Font* font);
float AdvanceOf(const Font* font, char32_t codepoint, bool tabular);

}  // namespace dg
