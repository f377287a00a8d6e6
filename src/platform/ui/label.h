#pragma once
#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/text_layout.h"

namespace dg {

// Text drawn from the UI font's glyph atlas, laid out in its node's
// rectangle. Rich-text tags (see rich_text.h) colour and size parts of it.
// Labels do not take pointer hits unless raycastTarget is set.
class Label : public Graphic {
  public:
    std::string text;
    float fontSize = 36;  // canvas units
    bool bold = false;
    Alignment alignment = Alignment::UpperLeft;
    bool wrap = true;
    bool richText = true;
    bool tabularFigures = false;  // digits of equal width, for timers and counters
    float lineSpacing = 1;
    // A rim of outlineColor round every glyph, outlineWidth canvas units
    // wide (0: none), so light text reads over light pictures too.
    Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;

    Label() { raycastTarget = false; }
    explicit Label(std::string t, float size = 36, bool isBold = false) : Label() {
        text = std::move(t);
        fontSize = size;
        bold = isBold;
    }

    // The size the text wants: its widest line unwrapped, and its height when
    // wrapped to the current (or a given) width. Canvas units.
    float preferredWidth() const;
    float preferredHeight() const;
    float PreferredHeightForWidth(float width) const;
    // The text without tags.
    std::string plainText() const;
    // The end of the text in the node's own space (an input field's caret).
    Vec2 caretPosition() const;
    float lineHeight() const;

    TextSettings settings() const;
    const TextLayout& Layout(const Rect& rect) const;  // cached while nothing changes
    void Populate(UIMesh& mesh, const UIVisit& visit) override;

  private:
    // The glyphs moved by `offset` (canvas units), in `tint` when given.
    void EmitGlyphs(UIMesh& mesh, const UIVisit& visit, const TextLayout& layout, Vec2 offset,
                    const Color* tint) const;
    struct Cache {
        bool valid = false;
        std::string text;
        TextSettings settings;
        Rect rect;
        TextLayout layout;
    };
    const TextLayout& Cached(Cache& cache, const Rect& rect, bool wrapText) const;
    mutable Cache _draw, _measure;
};

}  // namespace dg
