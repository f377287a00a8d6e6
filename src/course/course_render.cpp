/*
 * Draws a course model into an RGB pixel buffer without a scene, and can hand the result to the
 * PNG writer. RenderCoursePicture settles the box, starts a water-coloured Canvas and paints the
 * layers over one another, so the order of its calls decides what stays visible. The painters walk
 * whole grids in course cells and leave clipping, scaling and the upward y axis to Canvas.
 * UsedCells finds a box that can be passed in to crop the picture.
 */
#include "course/course_render.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "course/entities.h"
#include "platform/render/png_writer.h"

namespace dg {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kWater{0x3F, 0xA7, 0xD6};
constexpr Rgb kRail{0x60, 0x60, 0x60};
constexpr Rgb kClamp{0xFF, 0xFF, 0xFF};
constexpr Rgb kObject{0xE6, 0x39, 0x46};
constexpr Rgb kStart{0x00, 0xC8, 0x53};
constexpr Rgb kFinish{0xFF, 0xFF, 0xFF};

// The added half rounds to nearest instead of down: 0.5 gives 127.5, then 128. The clamp comes
// first so that the cast stays within a byte.
uint8_t Channel(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Mixes by the alpha of `over` and treats `under` as opaque: alpha 0 keeps `under`, alpha 1
// replaces it.
Rgb Blend(Rgb under, Color over) {
    auto mix = [&](uint8_t u, float o) {
        return Channel((u / 255.0f) * (1 - over.a) + o * over.a);
    };
    return {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b)};
}

// The cells of `box`, addressed in course cells.
class Canvas {
  public:
    Canvas(CellBox box, int scale)
        : _box(box),
          _width(box.width),
          _height(box.height),
          _scale(scale),
          _pixels(static_cast<size_t>(box.width) * box.height * scale * scale * 3) {
        for (size_t i = 0; i < _pixels.size(); i += 3)
            _pixels[i] = kWater.r, _pixels[i + 1] = kWater.g, _pixels[i + 2] = kWater.b;
    }
    bool Contains(int x, int y) const {
        return x >= _box.x && y >= _box.y && x < _box.x + _width && y < _box.y + _height;
    }
    // Reads only the cell's top left pixel, which stands for the whole cell while cells are filled
    // in one colour. Outline breaks that, so blending terrain has to come before objects. The
    // caller must check Contains first.
    Rgb At(int x, int y) const {
        const uint8_t* p = Pixel((x - _box.x) * _scale, (_height - 1 - (y - _box.y)) * _scale);
        return {p[0], p[1], p[2]};
    }
    void Fill(int x, int y, Rgb c) {
        if (!Contains(x, y)) return;
        for (int dx = 0; dx < _scale; ++dx)
            for (int dy = 0; dy < _scale; ++dy) Put(Left(x) + dx, Top(y) + dy, c);
    }
    // The cell's outer ring of pixels only.
    void Outline(int x, int y, Rgb c) {
        if (!Contains(x, y)) return;
        for (int dx = 0; dx < _scale; ++dx) {
            for (int dy = 0; dy < _scale; ++dy) {
                // With a scale of 1 or 2 each pixel is on the ring, so the outline looks like a
                // fill; with 4 it takes 12 of the 16 pixels.
                if (dx == 0 || dy == 0 || dx == _scale - 1 || dy == _scale - 1)
                    Put(Left(x) + dx, Top(y) + dy, c);
            }
        }
    }
    // Moves the pixels out, so this must be the last call on a canvas.
    CoursePicture Take() { return {_width * _scale, _height * _scale, std::move(_pixels)}; }

  private:
    int Left(int x) const { return (x - _box.x) * _scale; }
    // Pixel rows run downwards while course rows run upwards. In a box 10 cells high at scale 4,
    // the lowest row starts at pixel 36 and the highest at 0.
    int Top(int y) const { return (_height - 1 - (y - _box.y)) * _scale; }
    size_t Offset(int px, int py) const {
        return (static_cast<size_t>(py) * _width * _scale + px) * 3;
    }
    const uint8_t* Pixel(int px, int py) const { return &_pixels[Offset(px, py)]; }
    void Put(int px, int py, Rgb c) {
        uint8_t* p = &_pixels[Offset(px, py)];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }

    CellBox _box;
    int _width, _height, _scale;
    std::vector<uint8_t> _pixels;
};

// Blends over what the canvas already holds, so translucent terrain of a second layer lets the
// first show through.
void PaintTerrain(Canvas& canvas, const Grid& grid, const Entities& entities) {
    for (int x = 0; x < grid.Width(); ++x) {
        for (int y = 0; y < grid.Height(); ++y) {
            if (!canvas.Contains(x, y)) continue;
            const EntityInfo* entry = entities.Get(grid(x, y));
            if (!entry || entry->Kind() != EntityKind::TERRAIN) continue;
            canvas.Fill(x, y, Blend(canvas.At(x, y), entry->color));
        }
    }
}

// The order matters: start, finish and ephemeral are settled by id before the icon colour is
// looked at. A plain white icon colour counts as no colour of its own and falls back to kObject.
Rgb MarkOf(const PrefabEntityInfo& entry) {
    if (entry.id == Entities::START) return kStart;
    if (entry.id == Entities::FINISH) return kFinish;
    if (entry.id == Entities::EPHEMERAL) return Blend(kWater, entry.color);
    if (!(entry.iconColor == Color{1, 1, 1, 1})) return Blend(kWater, entry.iconColor);
    return kObject;
}

void PaintObjects(Canvas& canvas, const Grid& grid, const Entities& entities) {
    for (int x = 0; x < grid.Width(); ++x) {
        for (int y = 0; y < grid.Height(); ++y) {
            // The cast gives null for an empty entry and for terrain alike, so one test skips
            // both.
            const auto* entry = dynamic_cast<const PrefabEntityInfo*>(entities.Get(grid(x, y)));
            if (!entry) continue;
            // Sideways objects lie across; diagonal ones take their larger side square.
            int w = entry->width, h = entry->height;
            // Directions 2 and 6 are left and right: a 3 by 1 object facing left covers 1 by 3
            // cells.
            if (entry->direction == 2 || entry->direction == 6) std::swap(w, h);
            if (entry->IsCornerDirection()) w = h = std::max(w, h);
            Rgb mark = MarkOf(*entry);
            // The anchor is the footprint's lowest x and y. It is not tested against the box here,
            // since Outline and Fill clip each cell and an object anchored outside may still reach
            // in.
            for (int dx = 0; dx < w; ++dx)
                for (int dy = 0; dy < h; ++dy) canvas.Outline(x + dx, y + dy, mark);
            canvas.Fill(x, y, mark);
        }
    }
}

// Goes by nonzero ids alone, without asking the catalog what they mean.
void PaintCells(Canvas& canvas, const Grid& grid, Rgb colour) {
    for (int x = 0; x < grid.Width(); ++x)
        for (int y = 0; y < grid.Height(); ++y)
            if (grid(x, y) != 0) canvas.Fill(x, y, colour);
}

// Every grid of the course, terrain and objects first.
std::vector<const Grid*> Layers(const CourseModel& course) {
    std::vector<const Grid*> out;
    if (course.groundLayer && course.groundLayer->ids) out.push_back(&*course.groundLayer->ids);
    if (course.aboveLayer && course.aboveLayer->ids) out.push_back(&*course.aboveLayer->ids);
    if (course.railLayer) out.push_back(&*course.railLayer);
    if (course.railClamp) out.push_back(&*course.railClamp);
    return out;
}

}  // namespace

CellBox UsedCells(const CourseModel& course) {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (const Grid* grid : Layers(course)) {
        for (int x = 0; x < grid->Width(); ++x) {
            for (int y = 0; y < grid->Height(); ++y) {
                if ((*grid)(x, y) == 0) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    // x1 keeps its starting -1 only when no filled cell was seen. Otherwise both ends count: cells
    // (3, 5) and (7, 6) give x 3, y 5, width 5 and height 2.
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

CoursePicture RenderCoursePicture(const CourseModel& course, const Entities& entities, int scale,
                                  CellBox box) {
    // The second test catches a course that has no cells itself, and a scale that would leave no
    // pixels.
    if (box.Empty()) box = {0, 0, course.Width(), course.Height()};
    if (box.Empty() || scale <= 0) return {};
    Canvas canvas(box, scale);
    const Grid* ground =
        course.groundLayer && course.groundLayer->ids ? &*course.groundLayer->ids : nullptr;
    const Grid* above =
        course.aboveLayer && course.aboveLayer->ids ? &*course.aboveLayer->ids : nullptr;
    // Both terrain layers go down before rails and clamps, and objects come last so that their
    // marks are not covered.
    if (ground) PaintTerrain(canvas, *ground, entities);
    if (above) PaintTerrain(canvas, *above, entities);
    if (course.railLayer) PaintCells(canvas, *course.railLayer, kRail);
    if (course.railClamp) PaintCells(canvas, *course.railClamp, kClamp);
    if (ground) PaintObjects(canvas, *ground, entities);
    if (above) PaintObjects(canvas, *above, entities);
    return canvas.Take();
}

bool RenderCoursePng(const CourseModel& course, const Entities& entities, int scale,
                     const std::string& path, std::string& error) {
    if (course.Width() == 0 || course.Height() == 0) {
        error = "the course has no ground grid to size the picture";
        return false;
    }
    CoursePicture picture = RenderCoursePicture(course, entities, scale);
    return WritePngFile(path, picture.rgb.data(), picture.width, picture.height, 3, error);
}

}  // namespace dg
