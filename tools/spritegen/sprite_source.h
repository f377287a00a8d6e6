#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sdf.h"

namespace dg::sprite {

struct Rgba {
    double r = 1, g = 1, b = 1, a = 1;
};

enum class ShapeKind { RoundRect, Circle, Ring, Ellipse, Polygon, Line, Arc, Star, Flower };

// One drawn shape. Coordinates are in source units (see SpriteDef::pixels_per_unit).
struct Shape {
    ShapeKind kind = ShapeKind::Circle;
    int line = 0;
    std::vector<double> values;  // the kind's own numbers, in the order its keyword lists them
    std::vector<Vec2> points;    // polygon and polyline corners
    double round = 0;            // grows the outline, rounding every convex corner
    Rgba fill;
    bool cut = false;  // erases what is below instead of painting
    double rotation = 0;
    Vec2 about{-1, -1};  // centre of rotation; the canvas centre when unset
    int repeat = 1;      // copies turned about `about`
    double step = 0;     // degrees between copies; 0 spreads them evenly round the circle
    double fade = 1;     // opacity of the last copy (the first is 1)
    double soft = 0;     // edge blur width in units (0: a crisp antialiased edge)
    double rim = 0;      // width of the darker band along the edge
    Vec2 rim_offset;     // shifts the band: (0, 2) puts it along the bottom only
    Rgba rim_color;
    bool has_rim_color = false;

    double Distance(Vec2 p) const;  // without `round`
    bool HasRim() const { return rim > 0 || rim_offset.x != 0 || rim_offset.y != 0; }
};

struct Shadow {
    bool on = false;
    Vec2 offset;  // units
    double blur = 4;
    double opacity = 0.3;
    Rgba color{0.11, 0.14, 0.25, 1};
};

struct SpriteDef {
    std::string name;
    int width = 64, height = 64;
    double pixels_per_unit = 1;
    Vec2 pivot{0.5, 0.5};  // fraction of the size, from the top-left
    bool has_slice = false;
    std::array<int, 4> slice{};  // 9-slice borders in pixels: left, top, right, bottom
    std::array<int, 4> pad{};    // pixels of shadow margin around the visible body
    double turn = 0;             // the whole drawing turned about the canvas centre
    Shadow shadow;
    std::vector<Shape> shapes;
};

// `include NAME` reads NAME.txt from `include_dir`. Throws asset_text::SourceError.
SpriteDef ParseSprite(std::string_view text, std::string name, const std::string& include_dir);
SpriteDef ParseSpriteFile(const std::string& path);
Rgba ParseColor(std::string_view text, int line);

// The same drawing painted at another pixel size (a square icon at 48 or 512
// px): units, slices and margins scale with the width. Throws
// asset_text::SourceError when the size is not positive or changes the shape.
SpriteDef ScaledTo(SpriteDef def, int width, int height);

}  // namespace dg::sprite
