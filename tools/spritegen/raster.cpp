/*
 * Renders a sprite definition to 8-bit pixels by measuring each shape's signed distance at every
 * pixel centre and compositing the results in list order. RenderSprite makes one Canvas: DrawShape
 * paints on it or cuts from it, AddShadow reads its finished alpha and fills in from below, and
 * ToStraight converts it to an Image. Canvas values stay premultiplied until that last step, so a
 * blend or a cut can treat all four channels alike. WritePng and ContactSheet work on finished
 * Images, whose alpha is straight.
 */
#include "raster.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace dg::sprite {
namespace {

// Premultiplied float canvas: compositing is exact, conversion happens once at the end.
struct Canvas {
    int width, height;
    std::vector<double> px;  // r, g, b, a premultiplied
    // Starts fully transparent. The cast comes first so that the whole product is computed in
    // size_t rather than int.
    Canvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h * 4, 0.0) {}
    // Has no bounds check: x must be in 0..width-1 and y in 0..height-1.
    double* At(int x, int y) { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Estimates how much of a pixel lies inside an edge, using a ramp one pixel wide: a distance of
// -0.5 or less gives 1, 0 gives 0.5, 0.25 gives 0.25, and 0.5 or more gives 0.
double Coverage(double distance_px) {
    return std::clamp(0.5 - distance_px, 0.0, 1.0);
}

// A wide, eased edge for glows and cast shadows.
double SoftCoverage(double distance_px, double width_px) {
    // Widths up to one pixel, the default 0 included, use the crisp ramp; this also keeps a zero
    // width out of the division below.
    if (width_px <= 1) return Coverage(distance_px);
    // The ramp is centred on the edge, so a soft shape also reaches outwards: with a width of 4,
    // distance 2 gives 0, distance 0 gives 0.5 and distance -2 gives 1.
    double t = std::clamp(0.5 - distance_px / width_px, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Expects straight, not premultiplied, colours. t is not clamped here; DrawShape passes a Coverage
// result, which is already within 0..1.
Rgba Mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Tests every canvas pixel for each copy of the shape. Rather than turning the shape, it turns the
// pixel centre backwards into the shape's own space, so the distance functions never deal with
// rotation.
void DrawShape(Canvas& canvas, const SpriteDef& def, const Shape& shape) {
    const double scale = def.pixels_per_unit;
    const Vec2 centre{def.width / scale / 2, def.height / scale / 2};
    // A negative x is the marker for an unset centre of rotation.
    const Vec2 about = shape.about.x < 0 ? centre : shape.about;
    Rgba rim_color = shape.has_rim_color ? shape.rim_color
                                         : Rgba{shape.fill.r * 0.84, shape.fill.g * 0.86,
                                                shape.fill.b * 0.9, shape.fill.a};
    for (int k = 0; k < shape.repeat; ++k) {
        // Six copies without an explicit step are 60 degrees apart.
        double step = shape.step != 0 ? shape.step : 360.0 / shape.repeat;
        double turn = shape.rotation + k * step;
        // Opacity runs linearly from 1 to fade: three copies with fade 0.4 get 1, 0.7 and 0.4. A
        // single copy is handled apart because repeat - 1 would be a zero divisor.
        double opacity = shape.repeat > 1 ? 1 + (shape.fade - 1) * k / (shape.repeat - 1.0) : 1.0;
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                Vec2 p{(x + 0.5) / scale, (y + 0.5) / scale};
                // The turn of the whole drawing is the outer one, so it is undone first; swapping
                // these two steps would move shapes whose centre of rotation is not the canvas
                // centre.
                if (def.turn != 0) p = centre + Rotate(p - centre, -def.turn);
                if (turn != 0) p = about + Rotate(p - about, -turn);
                // Distances come back in source units. Subtracting round moves the edge outwards,
                // and the scale makes the result pixels, as the coverage functions expect.
                double d = (shape.Distance(p) - shape.round) * scale;
                double cover = SoftCoverage(d, shape.soft * scale);
                if (cover <= 0) continue;
                double* dst = canvas.At(x, y);
                if (shape.cut) {
                    // Scaling colour and alpha by the same factor keeps the pixel premultiplied. A
                    // fill alpha of 0.5 therefore erases only half of what is there.
                    double keep = 1 - cover * shape.fill.a * opacity;
                    for (int c = 0; c < 4; ++c) dst[c] *= keep;
                    continue;
                }
                Rgba color = shape.fill;
                if (shape.HasRim()) {
                    // Moves the edge inwards by rim, so Coverage is 1 in the body and 0 in the
                    // band. With rim 3 at scale 1, a point 1 unit deep gives 2 and takes the rim
                    // colour, while one 5 units deep gives -2 and takes the fill. The offset is
                    // added in the shape's own space, so the band turns with each copy.
                    double inner =
                        (shape.Distance(p + shape.rim_offset) - shape.round + shape.rim) * scale;
                    color = Mix(rim_color, shape.fill, Coverage(inner));
                }
                double a = cover * color.a * opacity;
                double src[4] = {color.r * a, color.g * a, color.b * a, a};
                // Source-over blending on premultiplied values; the same formula serves colour and
                // alpha.
                for (int c = 0; c < 4; ++c) dst[c] = src[c] + dst[c] * (1 - a);
            }
        }
    }
}

// One pass of a separable blur along rows (step 1) or columns (step w).
std::vector<double> BlurPass(const std::vector<double>& in, int w, int h, bool along_rows,
                             const std::vector<double>& kernel) {
    // The kernel length must be odd, so that there is a middle weight at index radius.
    int radius = static_cast<int>(kernel.size() / 2);
    // Results go to a separate buffer because later pixels still need the unblurred neighbours.
    std::vector<double> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double acc = 0;
            for (int i = -radius; i <= radius; ++i) {
                int xx = along_rows ? x + i : x, yy = along_rows ? y : y + i;
                // Samples beyond the canvas count as zero and the remaining weights are not
                // rescaled, so values fade towards the border.
                if (xx >= 0 && xx < w && yy >= 0 && yy < h)
                    acc += in[yy * w + xx] * kernel[i + radius];
            }
            out[y * w + x] = acc;
        }
    return out;
}

std::vector<double> GaussianBlur(const std::vector<double>& in, int w, int h, double sigma) {
    if (sigma <= 0.01) return in;
    // Three sigmas hold nearly all of the curve's weight: sigma 2 gives radius 6 and 13 weights.
    int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
    // Weights that sum to 1 keep the overall strength of the alpha unchanged away from the
    // borders.
    for (double& k : kernel) k /= sum;
    // A two-dimensional Gaussian is the product of two one-dimensional ones, so two passes give
    // the full blur at a cost that grows with the radius, not its square.
    return BlurPass(BlurPass(in, w, h, true, kernel), w, h, false, kernel);
}

// Puts a blurred, offset copy of the drawing's alpha underneath it.
void AddShadow(Canvas& canvas, const SpriteDef& def) {
    const Shadow& s = def.shadow;
    int w = canvas.width, h = canvas.height;
    // The alpha is copied out before anything is written, so the shadow is never computed from
    // pixels that already contain shadow.
    std::vector<double> alpha(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) alpha[y * w + x] = canvas.At(x, y)[3];
    // Sigma is half the blur width in pixels: blur 4 at one pixel per unit gives 2.
    std::vector<double> blurred = GaussianBlur(alpha, w, h, s.blur * def.pixels_per_unit / 2);
    double ox = s.offset.x * def.pixels_per_unit, oy = s.offset.y * def.pixels_per_unit;
    // Bilinear lookup, so that fractional offsets work: with ox 1.5, pixel 10 reads position 8.5,
    // an equal mix of columns 8 and 9. Floor is needed because a plain cast would round negative
    // positions towards zero.
    auto sample = [&](double fx, double fy) {
        int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        double tx = fx - x0, ty = fy - y0;
        auto at = [&](int x, int y) {
            return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0 : blurred[y * w + x];
        };
        return (at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx) * (1 - ty) +
               (at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx) * ty;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double a = sample(x - ox, y - oy) * s.opacity * s.color.a;
            double* dst = canvas.At(x, y);
            double under[4] = {s.color.r * a, s.color.g * a, s.color.b * a, a};
            // Alpha is channel 3 and so is updated last; the colour channels before it still see
            // the drawing's own alpha. Where that is 1, no shadow shows.
            for (int c = 0; c < 4; ++c) dst[c] = dst[c] + under[c] * (1 - dst[3]);
        }
}

uint8_t ToByte(double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Divides the premultiplied colour by alpha, then gives transparent pixels a colour taken from
// their neighbours. A canvas with no visible pixel stays white with zero alpha.
Image ToStraight(Canvas& canvas) {
    Image image{canvas.width, canvas.height, {}};
    image.rgba.resize(static_cast<size_t>(canvas.width) * canvas.height * 4);
    std::vector<bool> known(static_cast<size_t>(canvas.width) * canvas.height);
    std::vector<double> color(known.size() * 3, 1.0);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const double* p = canvas.At(x, y);
            size_t i = static_cast<size_t>(y) * canvas.width + x;
            // A pixel is known if its alpha rounds to at least 1 in 8 bits. Below that, dividing
            // by a tiny or zero alpha would give no usable colour.
            if (p[3] * 255 >= 0.5) {
                for (int c = 0; c < 3; ++c) color[i * 3 + c] = p[c] / p[3];
                known[i] = true;
            }
        }
    // Spread colours outwards into the transparent area a few pixels at a time.
    for (;;) {
        // New pixels are marked in a copy, so each pass reads only colours settled earlier and the
        // scan order has no effect. The filled area grows by one pixel per pass until a pass
        // changes nothing.
        std::vector<bool> next = known;
        bool changed = false;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                size_t i = static_cast<size_t>(y) * canvas.width + x;
                if (known[i]) continue;
                double sum[3] = {0, 0, 0};
                int n = 0;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= canvas.width || yy >= canvas.height) continue;
                    size_t j = static_cast<size_t>(yy) * canvas.width + xx;
                    if (!known[j]) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += color[j * 3 + c];
                    ++n;
                }
                if (n == 0) continue;
                for (int c = 0; c < 3; ++c) color[i * 3 + c] = sum[c] / n;
                next[i] = true;
                changed = true;
            }
        known.swap(next);
        if (!changed) break;
    }
    for (size_t i = 0; i < known.size(); ++i) {
        for (int c = 0; c < 3; ++c) image.rgba[i * 4 + c] = ToByte(color[i * 3 + c]);
        image.rgba[i * 4 + 3] = ToByte(canvas.px[i * 4 + 3]);
    }
    return image;
}

}  // namespace

Image RenderSprite(const SpriteDef& def) {
    Canvas canvas(def.width, def.height);
    // List order is stacking order, and a cut affects only the shapes before it.
    for (const Shape& shape : def.shapes) DrawShape(canvas, def, shape);
    // Runs after all shapes, so holes made by cuts also appear in the shadow.
    if (def.shadow.on) AddShadow(canvas, def);
    return ToStraight(canvas);
}

void WritePng(const std::string& path, const Image& image) {
    std::string temp = path + ".part";
    std::string png;
    // Captures nothing, as it must convert to the plain function pointer stb takes; the string
    // arrives through the context pointer instead.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4))
        throw std::runtime_error("cannot encode " + path);
    // Checked to the close: stb's own file writer ignores a full disk.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // Closing flushes what is still buffered and records a failure in the stream state, so the
    // test has to follow it. A failed write throws before the rename and leaves an existing target
    // untouched.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temp);
    // Renamed into place so an interrupted build never leaves half a file behind.
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot move " + temp + " to " + path);
}

// Gives each image a 280 px cell, five to a row, with three copies limited to 160, 80 and 40 px.
Image ContactSheet(const std::vector<Image>& images) {
    const int cell = 280, columns = 5, margin = 10;
    // Rounds up: six images need (6 + 4) / 5 = 2 rows. An empty list gives 0, which is raised to
    // one blank row below.
    const int rows = static_cast<int>((images.size() + columns - 1) / columns);
    Image sheet{columns * cell, std::max(1, rows) * cell, {}};
    sheet.rgba.resize(static_cast<size_t>(sheet.width) * sheet.height * 4);
    const double bg[3] = {0x4A / 255.0, 0x7F / 255.0, 0xC1 / 255.0};
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) sheet.rgba[i + c] = ToByte(bg[c]);
        sheet.rgba[i + 3] = 255;
    }
    // Mixes a straight colour into the opaque sheet, skipping positions outside it. The sheet's
    // alpha is left at 255.
    auto blend = [&](int x, int y, const double rgb[3], double a) {
        if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) return;
        uint8_t* d = &sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4];
        for (int c = 0; c < 3; ++c) d[c] = ToByte(d[c] / 255.0 * (1 - a) + rgb[c] * a);
    };
    // Box-filtered shrink, as a mipmapped texture would show it.
    auto place = [&](const Image& img, int ox, int oy, int size, const double tint[3]) {
        // Capped at 1, so small sprites are not enlarged.
        double k = std::min(1.0, static_cast<double>(size) / std::max(img.width, img.height));
        int w = std::max(1, static_cast<int>(img.width * k)),
            h = std::max(1, static_cast<int>(img.height * k));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Each target pixel averages the block of source pixels it covers: shrinking 320
                // to 160 maps x = 3 to source columns 6 and 7. The max keeps at least one column
                // in the block.
                int x0 = x * img.width / w, x1 = std::max(x0 + 1, (x + 1) * img.width / w);
                int y0 = y * img.height / h, y1 = std::max(y0 + 1, (y + 1) * img.height / h);
                double acc[4] = {0, 0, 0, 0};
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        const uint8_t* s = img.At(sx, sy);
                        double a = s[3] / 255.0;
                        // Weighting by alpha keeps the colour of transparent pixels out of the
                        // average; the sum is divided by the total alpha below.
                        for (int c = 0; c < 3; ++c) acc[c] += s[c] / 255.0 * a;
                        acc[3] += a;
                    }
                double n = (x1 - x0) * (y1 - y0);
                if (acc[3] <= 0) continue;
                double rgb[3];
                for (int c = 0; c < 3; ++c) rgb[c] = acc[c] / acc[3] * tint[c];
                blend(ox + x, oy + y, rgb, acc[3] / n);
            }
    };
    const double white[3] = {1, 1, 1}, yellow[3] = {1.0, 0xC9 / 255.0, 0x3C / 255.0};
    for (size_t i = 0; i < images.size(); ++i) {
        int cx = static_cast<int>(i % columns) * cell, cy = static_cast<int>(i / columns) * cell;
        place(images[i], cx + margin, cy + margin, 160, white);
        place(images[i], cx + margin + 170, cy + margin, 80, yellow);
        place(images[i], cx + margin + 170, cy + margin + 100, 40, white);
    }
    return sheet;
}

}  // namespace dg::sprite
