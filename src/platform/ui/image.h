#pragma once
#include <string>

#include "platform/render/draw_list.h"
#include "platform/ui/graphic.h"

namespace dg {

enum class ImageType {
    Simple,  // the picture stretched over the rectangle
    Sliced,  // 9-slice: borders keep their size, the middle stretches
    Filled,  // a part of the picture, by fillAmount
};
enum class FillMethod {
    Horizontal,  // fillOrigin 0: from the left, 1: from the right
    Vertical,    // fillOrigin 0: from the bottom, 1: from the top
    Radial360,   // from the top, clockwise (fillClockwise false: counter-clockwise)
};

// A picture (or a plain colour) filling its node's rectangle.
class Image : public Graphic {
  public:
    std::string sprite;     // UI picture by asset name; empty: a plain colour
    TextureId texture = 0;  // a whole texture instead, when no sprite is named
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;  // 0..1
    // Sliced borders: canvas units per sprite pixel is 1 / this.
    float pixelsPerUnitMultiplier = 1;
    bool preserveAspect = false;
    // Pictures with a shadow margin draw it outside the rectangle, so the
    // rectangle holds the visible body (pointer hits still use the rectangle).
    bool shadowOutside = true;

    Image() = default;
    explicit Image(std::string spriteName, Color tint = {}) : sprite(std::move(spriteName)) {
        color = tint;
    }

    Vec2 nativeSize() const;  // the picture's size in pixels (0, 0 for a plain colour)
    void Populate(UIMesh& mesh, const UIVisit& visit) override;
};

}  // namespace dg
