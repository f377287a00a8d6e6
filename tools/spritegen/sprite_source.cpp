/*
 * Turns the line-based text of a sprite into a SpriteDef and measures how far a point lies from
 * each of its shapes. A file passes from ParseSpriteFile through ParseSprite to ParseInto, which
 * handles one line at a time, calls itself for includes and hands shape lines to ParseShape. The
 * table in Kinds fixes the order of each shape's numbers, and Shape::Distance reads them back by
 * position, so the two must change together. Bad input is reported by throwing SourceError.
 */
#include "sprite_source.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "source_text.h"

namespace dg::sprite {
namespace {

using asset_text::Options;
using asset_text::ParseInt;
using asset_text::ParseNumber;
using asset_text::SourceError;

std::vector<double> NumberList(const std::string& text, int line) {
    std::vector<double> out;
    size_t pos = 0;
    // The test is <= so that an empty text, or the empty piece after a trailing comma, still
    // reaches ParseNumber instead of being dropped silently. For "3,4" pos goes 0, 2, 4 and stops,
    // as 4 is past the size of 3.
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        out.push_back(ParseNumber(text.substr(pos, comma - pos), line));
        pos = comma + 1;
    }
    return out;
}

Vec2 PairOf(const std::string& text, int line) {
    std::vector<double> v = NumberList(text, line);
    if (v.size() != 2) throw SourceError(line, "expected x,y: '" + text + "'");
    return {v[0], v[1]};
}

// Each shape keyword and the numbers it needs, in order.
struct KindInfo {
    ShapeKind kind;
    // A key's place here is its index in Shape::values.
    std::vector<std::string> keys;
    // True when the corners are read from points=. A star has false, because its corners are
    // computed from its numbers.
    bool points;
};
// Built once, on first use. A new keyword needs its keys in the order its case in Shape::Distance
// expects.
const std::map<std::string, KindInfo>& Kinds() {
    static const std::map<std::string, KindInfo> kinds = {
        {"rrect", {ShapeKind::RoundRect, {"x", "y", "w", "h", "r"}, false}},
        {"circle", {ShapeKind::Circle, {"cx", "cy", "r"}, false}},
        {"ring", {ShapeKind::Ring, {"cx", "cy", "r", "width"}, false}},
        {"ellipse", {ShapeKind::Ellipse, {"cx", "cy", "rx", "ry", "width"}, false}},
        {"poly", {ShapeKind::Polygon, {}, true}},
        {"line", {ShapeKind::Line, {"width"}, true}},
        {"arc", {ShapeKind::Arc, {"cx", "cy", "r", "width", "from", "to"}, false}},
        {"star", {ShapeKind::Star, {"cx", "cy", "points", "outer", "inner"}, false}},
        {"flower", {ShapeKind::Flower, {"cx", "cy", "r", "lobes", "amount"}, false}},
    };
    return kinds;
}

Shape ParseShape(const KindInfo& info, const Options& o) {
    Shape s;
    s.kind = info.kind;
    s.line = o.line();
    for (const std::string& key : info.keys) {
        // An ellipse without a width is filled; rrect radius defaults to square corners.
        bool optional = key == "r" && info.kind == ShapeKind::RoundRect;
        optional |= key == "width" && info.kind == ShapeKind::Ellipse;
        if (!o.Has(key) && !optional) throw SourceError(o.line(), "missing " + key + "=");
        // An optional key that is absent still pushes a 0, so later indexes do not shift. An
        // ellipse without a width gets 0 at index 4, which Distance takes as filled.
        s.values.push_back(o.Number(key, 0));
    }
    if (info.points) {
        std::vector<double> v = NumberList(o.Text("points", ""), o.line());
        // Four numbers are two corners, enough for a line of one segment; a polygon needs six,
        // which the check after the loop enforces.
        if (v.size() % 2 != 0 || v.size() < 4)
            throw SourceError(o.line(), "points= needs x,y pairs");
        for (size_t i = 0; i < v.size(); i += 2) s.points.push_back({v[i], v[i + 1]});
        if (info.kind == ShapeKind::Polygon && s.points.size() < 3)
            throw SourceError(o.line(), "a polygon needs three points");
    }
    // Works out the corners once, so that Distance can treat a star as a polygon. The count is cut
    // to a whole number: 5.7 gives 5 points.
    if (info.kind == ShapeKind::Star)
        s.points = StarPoints({s.values[0], s.values[1]}, static_cast<int>(s.values[2]),
                              s.values[3], s.values[4]);
    s.round = o.Number("round", 0);
    s.fill = ParseColor(o.Text("fill", "#FFFFFF"), o.line());
    // Multiplies the alpha already in the colour: #FFFFFF80 with alpha=0.5 ends near 0.25.
    s.fill.a *= o.Number("alpha", 1);
    std::string op = o.Text("op", "paint");
    if (op != "paint" && op != "cut") throw SourceError(o.line(), "op= is paint or cut");
    s.cut = op == "cut";
    s.rotation = o.Number("rot", 0);
    if (o.Has("about")) s.about = PairOf(o.Text("about", ""), o.line());
    // The fraction is cut off first and the result raised to 1, so 2.9 gives 2 copies, and 0 or a
    // negative number gives 1.
    s.repeat = std::max(1, static_cast<int>(o.Number("repeat", 1)));
    s.step = o.Number("step", 0);
    s.fade = o.Number("fade", 1);
    s.soft = o.Number("soft", 0);
    s.rim = o.Number("rim", 0);
    s.rim_offset = {o.Number("rim_dx", 0), o.Number("rim_dy", 0)};
    if (o.Has("rim_color")) {
        s.rim_color = ParseColor(o.Text("rim_color", ""), o.line());
        // Needed because the default rim_color is plain white and cannot show whether a colour was
        // given.
        s.has_rim_color = true;
    }
    // Has to stay after the last option is read, since it can only know about reads that came
    // before it.
    o.CheckAllUsed();
    return s;
}

void ParseInto(SpriteDef& def, std::string_view text, const std::string& include_dir, int depth) {
    // The sprite itself is depth 0, so four levels of includes work and the fifth is refused. This
    // also stops a file that includes itself.
    if (depth > 4) throw SourceError(0, "includes nested too deeply");
    auto ints = [](const asset_text::SourceLine& line, size_t count) {
        // The first word is the keyword, hence one word more than the numbers.
        if (line.words.size() != count + 1)
            throw SourceError(line.number,
                              line.words[0] + " takes " + std::to_string(count) + " numbers");
        std::vector<int> v;
        for (size_t i = 1; i <= count; ++i) v.push_back(ParseInt(line.words[i], line.number));
        return v;
    };
    for (const auto& line : asset_text::SplitLines(text)) {
        const std::string& key = line.words[0];
        if (key == "size") {
            auto v = ints(line, 2);
            def.width = v[0];
            def.height = v[1];
            if (def.width < 1 || def.height < 1 || def.width > 4096 || def.height > 4096)
                throw SourceError(line.number, "size out of range");
        } else if (key == "units") {
            // Relative to the width, so write "size" first.
            double units = ParseNumber(line.words.size() == 2 ? line.words[1] : "", line.number);
            if (units <= 0) throw SourceError(line.number, "units must be positive");
            // With size 128 128 and units 64, one unit is 2 pixels. The ratio is not worked out
            // again if a size line follows, and without a size line before it the default width of
            // 64 is used.
            def.pixels_per_unit = def.width / units;
        } else if (key == "pivot") {
            if (line.words.size() != 3) throw SourceError(line.number, "pivot X Y");
            def.pivot = {ParseNumber(line.words[1], line.number),
                         ParseNumber(line.words[2], line.number)};
        } else if (key == "slice") {
            auto v = ints(line, 4);
            // ints has made sure of exactly four numbers, the length of the array.
            std::copy(v.begin(), v.end(), def.slice.begin());
            def.has_slice = true;
        } else if (key == "pad") {
            auto v = ints(line, 4);
            std::copy(v.begin(), v.end(), def.pad.begin());
        } else if (key == "turn") {
            def.turn = ParseNumber(line.words.size() == 2 ? line.words[1] : "", line.number);
        } else if (key == "shadow") {
            Options o(line.words, 1, line.number);
            def.shadow.on = true;
            // A bare shadow line falls 2 units down, though the struct's own offset is zero. Blur
            // and opacity default to their present values, so a second shadow line keeps them but
            // resets the offset.
            def.shadow.offset = {o.Number("dx", 0), o.Number("dy", 2)};
            def.shadow.blur = o.Number("blur", def.shadow.blur);
            def.shadow.opacity = o.Number("opacity", def.shadow.opacity);
            if (o.Has("color")) def.shadow.color = ParseColor(o.Text("color", ""), line.number);
            o.CheckAllUsed();
        } else if (key == "include") {
            if (line.words.size() != 2) throw SourceError(line.number, "include NAME");
            std::string path = include_dir + "/" + line.words[1] + ".txt";
            // Fills the same def, as if the included lines stood here: its shapes join in this
            // place and its settings replace earlier ones. Nested includes are also looked up in
            // the first include_dir.
            ParseInto(def, asset_text::ReadFile(path), include_dir, depth + 1);
        } else if (auto kind = Kinds().find(key); kind != Kinds().end()) {
            def.shapes.push_back(ParseShape(kind->second, Options(line.words, 1, line.number)));
        } else {
            throw SourceError(line.number, "unknown line '" + key + "'");
        }
    }
}

}  // namespace

// Takes p in source units and leaves rotation, repeats and round to the caller.
double Shape::Distance(Vec2 p) const {
    const auto& v = values;
    switch (kind) {
        case ShapeKind::RoundRect:
            // The source gives a corner and a size, the distance function wants a centre and half
            // sizes: x=10 with w=20 becomes centre 20 and half width 10.
            return RoundRectDistance(p, {v[0] + v[2] / 2, v[1] + v[3] / 2}, {v[2] / 2, v[3] / 2},
                                     v[4]);
        case ShapeKind::Circle:
            return CircleDistance(p, {v[0], v[1]}, v[2]);
        case ShapeKind::Ring:
            return RingDistance(p, {v[0], v[1]}, v[2], v[3]);
        case ShapeKind::Ellipse: {
            double d = EllipseDistance(p, {v[0], v[1]}, {v[2], v[3]});
            // A width turns the filled shape into a band centred on the edge. With width 4, a
            // point 1 unit inside the edge gives 1 - 2 = -1, inside the band.
            return v[4] > 0 ? std::fabs(d) - v[4] / 2 : d;
        }
        case ShapeKind::Polygon:
        case ShapeKind::Star:
            return PolygonDistance(p, points);
        case ShapeKind::Line: {
            double d = 1e9;
            // The nearest segment wins, which joins them all into one stroke. Writing i + 1 < size
            // avoids size() - 1, which would wrap round for an empty list.
            for (size_t i = 0; i + 1 < points.size(); ++i)
                d = std::min(d, SegmentDistance(p, points[i], points[i + 1], v[0]));
            return d;
        }
        case ShapeKind::Arc:
            return ArcDistance(p, {v[0], v[1]}, v[2], v[3], v[4], v[5]);
        case ShapeKind::Flower:
            return FlowerDistance(p, {v[0], v[1]}, v[2], static_cast<int>(v[3]), v[4]);
    }
    return 1e9;
}

Rgba ParseColor(std::string_view text, int line) {
    auto bad = [&] { return SourceError(line, "colour must be #RRGGBB or #RRGGBBAA"); };
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) throw bad();
    // Alpha starts at 1 and keeps that value when the text has only six digits.
    double c[4] = {1, 1, 1, 1};
    // Three pairs for a text of 7 characters, four for 9.
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        int value = 0;
        for (size_t j = 0; j < 2; ++j) {
            char ch = text[1 + i * 2 + j];
            int digit = std::isdigit((unsigned char)ch) ? ch - '0'
                        : (ch >= 'a' && ch <= 'f')      ? ch - 'a' + 10
                        : (ch >= 'A' && ch <= 'F')      ? ch - 'A' + 10
                                                        : -1;
            if (digit < 0) throw bad();
            // "80" gives 8, then 8 * 16 + 0 = 128, which becomes about 0.502.
            value = value * 16 + digit;
        }
        c[i] = value / 255.0;
    }
    return {c[0], c[1], c[2], c[3]};
}

SpriteDef ParseSprite(std::string_view text, std::string name, const std::string& include_dir) {
    SpriteDef def;
    def.name = std::move(name);
    ParseInto(def, text, include_dir, 0);
    return def;
}

SpriteDef ParseSpriteFile(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cuts only the last extension: "art/coin.big.txt" gives the name "coin.big" and the folder
    // "art" for includes. A name without a dot is kept whole.
    std::string name = file.substr(0, file.find_last_of('.'));
    try {
        return ParseSprite(asset_text::ReadFile(path), name, dir);
    } catch (const SourceError& e) {
        // Rethrown with the path in front, so the message tells which sprite failed.
        throw SourceError(0, path + ": " + e.what());
    }
}

SpriteDef ScaledTo(SpriteDef def, int width, int height) {
    if (width <= 0 || height <= 0) throw SourceError(0, "the size must be positive");
    // Both sides by one factor, so that a circle stays round.
    if (static_cast<long long>(width) * def.height != static_cast<long long>(height) * def.width)
        throw SourceError(0, "a " + std::to_string(def.width) + "x" + std::to_string(def.height) +
                                 " sprite cannot be painted at " + std::to_string(width) + "x" +
                                 std::to_string(height));
    double factor = static_cast<double>(width) / def.width;
    def.pixels_per_unit *= factor;
    // Only these are in pixels and need rounding: from 64 to 48 the factor is 0.75, and a border
    // of 10 becomes 7.5, then 8. Shapes and shadow are in units and follow pixels_per_unit, and
    // the pivot is a fraction.
    for (auto* border : {&def.slice, &def.pad})
        for (int& v : *border) v = static_cast<int>(std::lround(v * factor));
    // Set last, because the factor and the proportion check read the old size.
    def.width = width;
    def.height = height;
    return def;
}

}  // namespace dg::sprite
