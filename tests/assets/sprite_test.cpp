// The sprite painter's geometry and compositing, and the pictures the build made with it.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "audio_files.h"
#include "raster.h"
#include "sdf.h"
#include "source_errors.h"
#include "source_text.h"
#include "sprite_source.h"

namespace dg::sprite {
namespace {

TEST(SpriteDistance, ShapesMeasureInsideNegativeOutsidePositive) {
    std::vector<Vec2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Ring and segment take a full stroke width, so half of it is subtracted: the ring of radius 3
    // and width 2 covers 2 to 4, which puts its middle line at -1 and its centre at 2. Point
    // (13,4) is 5 away from the segment's end (10,0), less 1 gives 4. The flower's radius swings
    // by a tenth, from 11 at a petal tip to 9 halfway to the next petal, 30 degrees on.
    struct Case {
        const char* what;
        double got, want;
    } cases[] = {
        {"circle centre", CircleDistance({5, 5}, {5, 5}, 3), -3},
        {"circle outside", CircleDistance({9, 5}, {5, 5}, 3), 1},
        {"ring on the middle line", RingDistance({8, 5}, {5, 5}, 3, 2), -1},
        {"ring hole centre", RingDistance({5, 5}, {5, 5}, 3, 2), 2},
        {"rect side", RoundRectDistance({12, 5}, {5, 5}, {5, 5}, 2), 2},
        {"rect rounded corner", RoundRectDistance({10, 10}, {5, 5}, {5, 5}, 2), std::sqrt(8.0) - 2},
        {"rect inside", RoundRectDistance({5, 5}, {5, 5}, {5, 3}, 1), -3},
        {"segment middle", SegmentDistance({5, 2}, {0, 0}, {10, 0}, 2), 1},
        {"segment past the cap", SegmentDistance({13, 4}, {0, 0}, {10, 0}, 2), 4},
        {"polygon inside", PolygonDistance({5, 2}, square), -2},
        {"polygon outside", PolygonDistance({13, 14}, square), 5},
        {"arc on the span", ArcDistance({0, 5}, {0, 0}, 5, 2, 0, 180), -1},  // y down: 90 is below
        {"arc beyond, near a cap", ArcDistance({5, -2}, {0, 0}, 5, 2, 0, 180), 1},
        {"ellipse on the edge", EllipseDistance({4, 0}, {0, 0}, {4, 2}), 0},
        {"ellipse near the edge", EllipseDistance({0, 2.5}, {0, 0}, {4, 2}), 0.5},
        {"flower petal tip", FlowerDistance({0, -11}, {0, 0}, 10, 6, 0.1), 0},
        {"flower between petals",
         FlowerDistance({std::sin(M_PI / 6) * 9, -std::cos(M_PI / 6) * 9}, {0, 0}, 10, 6, 0.1), 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, 0.05) << c.what;
}

TEST(SpriteSource, ErrorsNameTheLine) {
    // Lines count from 1, and the words only need to occur somewhere in the message. A source that
    // parses without throwing fails its case.
    test::ExpectSourceErrors(
        {
            {"size 8 8\nsquare x=1\n", 2, "unknown line"},
            {"size 8 8\ncircle cx=1 cy=2\n", 2, "missing r="},
            {"circle cx=1 cy=2 r=3 colour=#FFFFFF\n", 1, "unknown setting"},
            {"circle cx=1 cy=2 r=3 fill=#FFF\n", 1, "colour must be"},
            {"poly points=1,2,3\n", 1, "pairs"},
            {"size 0 8\n", 1, "size out of range"},
            {"slice 1 2 3\n", 1, "takes 4 numbers"},
            {"circle cx=1 cy=2 r=3 op=add\n", 1, "op="},
        },
        [](const char* text) { ParseSprite(text, "t", "."); });
}

int Alpha(const Image& img, int x, int y) {
    return img.At(x, y)[3];
}

TEST(SpriteRender, PixelsLandWhereTheShapesAre) {
    // 20 units span the 40 pixel width, so one unit is two pixels: the square fills columns 0 to
    // 19, its rim rows 16 to 19, and the circle is centred on pixel (30, 10) with radius 8 around
    // a hole of radius 4.
    Image img = RenderSprite(ParseSprite(R"(
size 40 20
units 20
rrect x=0 y=0 w=10 h=10 fill=#FF0000 rim_dy=2 rim_color=#0000FF
circle cx=15 cy=5 r=4
circle cx=15 cy=5 r=2 op=cut
)",
                                         "t", "."));
    // The probes below use fixed coordinates, so a wrong size has to end the test here.
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 20);
    struct Case {
        int x, y;
        int r, g, b, a;  // -1: any
    } cases[] = {
        {5, 5, 255, 0, 0, 255},       // inside the square, above its rim
        {10, 18, 0, 0, 255, 255},     // the bottom rim band
        {21, 10, -1, -1, -1, 0},      // between the shapes
        {30, 3, 255, 255, 255, 255},  // on the ring around the hole
        {30, 10, -1, -1, -1, 0},      // the cut hole
        {39, 19, -1, -1, -1, 0},      // far corner
    };
    for (const auto& c : cases) {
        const uint8_t* p = img.At(c.x, c.y);
        int want[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < 4; ++k)
            if (want[k] >= 0) {
                EXPECT_NEAR(p[k], want[k], 2) << c.x << "," << c.y << " channel " << k;
            }
    }
    // An edge between pixels is shared out, not stepped: the circle's rim is antialiased.
    int partial = 0;
    // Each comparison adds 0 or 1, so this counts the pixels that are neither nearly clear nor
    // nearly solid. The square's edges lie on pixel borders, which leaves the ring's two outlines
    // to supply them.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y) partial += Alpha(img, x, y) > 10 && Alpha(img, x, y) < 245;
    EXPECT_GT(partial, 20);
}

TEST(SpriteRender, ShadowFallsBelowAndTransparentPixelsKeepNeighbourColour) {
    Image img = RenderSprite(ParseSprite(R"(
size 40 40
rrect x=10 y=8 w=20 h=20 r=4 fill=#FFC93C
shadow dy=4 blur=4 opacity=0.5
)",
                                         "t", "."));
    // The rect ends at row 28 and its shadow, moved down by 4, at row 32 before blurring. Row 31
    // is therefore shadow alone, while row 5 lies above both and gets at most some blur.
    EXPECT_GT(Alpha(img, 20, 31), Alpha(img, 20, 5));  // more shadow under than above
    EXPECT_GT(Alpha(img, 20, 31), 20);
    EXPECT_EQ(Alpha(img, 20, 18), 255);
    // Filtered drawing blends in the colour of neighbouring pixels even where their alpha is 0, so
    // white here would show as a bright fringe around the shadow.
    const uint8_t* corner = img.At(0, 0);
    EXPECT_EQ(corner[3], 0);
    EXPECT_LT(corner[0], 120);  // dark like the shadow beside it, not white
}

// One source, painted small and large: the same picture, each pixel of the
// small one the average of the large one's block of pixels.
TEST(SpriteRender, ScaledToPaintsTheSameDrawingAtAnotherSize) {
    SpriteDef def = ParseSprite(R"(
size 32 32
slice 8 8 8 8
pad 2 2 2 4
rrect x=4 y=4 w=24 h=20 r=6 fill=#3FA7D6 rim_dy=3
circle cx=16 cy=14 r=5 fill=#FFC93C
shadow dy=2 blur=3 opacity=0.4
)",
                                "t", ".");
    SpriteDef big = ScaledTo(def, 128, 128);
    EXPECT_EQ(big.width, 128);
    EXPECT_EQ(big.height, 128);
    // Borders must grow with the picture: at a factor of 4 the slice goes from 8 to 32 and the
    // last pad from 4 to 16.
    EXPECT_EQ(big.slice[0], 32);
    EXPECT_EQ(big.pad[3], 16);
    Image small = RenderSprite(def), large = RenderSprite(big);
    ASSERT_EQ(large.width, 128);
    int worst = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Compare coverage only: colour under a transparent pixel is free.
            int sum = 0;
            // Small pixel (x, y) matches the 4 by 4 block starting at (4x, 4y), so the sum of 16
            // alphas divided by 16 is the block's average, again in 0 to 255.
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx) sum += Alpha(large, x * 4 + dx, y * 4 + dy);
            worst = std::max(worst, std::abs(sum / 16 - Alpha(small, x, y)));
        }
    EXPECT_LT(worst, 40) << "the large painting is another picture";
    // Scaling to the size it already has must change nothing, hence the exact comparison of bytes.
    EXPECT_EQ(RenderSprite(ScaledTo(def, 32, 32)).rgba, small.rgba);
    // The proportions have to stay: 64 by 32 would double the width and leave the height alone.
    EXPECT_THROW(ScaledTo(def, 64, 32), asset_text::SourceError);
    EXPECT_THROW(ScaledTo(def, 0, 0), asset_text::SourceError);
}

TEST(SpriteRender, TurnAndRepeatRotateAboutTheCentre) {
    Image up = RenderSprite(ParseSprite("size 20 20\nrrect x=8 y=1 w=4 h=8\n", "t", "."));
    Image right =
        RenderSprite(ParseSprite("size 20 20\nrrect x=8 y=1 w=4 h=8\nturn 90\n", "t", "."));
    // A quarter turn clockwise takes pixel (x, y) to (19 - y, x). The upright bar in columns 8 to
    // 11 and rows 1 to 8 ends up in columns 11 to 18 and rows 8 to 11.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_NEAR(Alpha(up, x, y), Alpha(right, 19 - y, x), 2);
    // Four copies sit a quarter turn apart and fade evenly from 1 to 0.25, in steps of 0.25: alpha
    // 255, 191, 128 and 64. The third copy, at the bottom, is not probed.
    Image dots = RenderSprite(
        ParseSprite("size 20 20\ncircle cx=10 cy=2 r=1.5 repeat=4 fade=0.25\n", "t", "."));
    EXPECT_EQ(Alpha(dots, 10, 2), 255);        // first copy, full
    EXPECT_NEAR(Alpha(dots, 17, 10), 191, 3);  // a quarter turn on, three quarters
    EXPECT_NEAR(Alpha(dots, 2, 10), 64, 3);    // the last copy at the fade level
}

// ---- the pictures the build produced

struct Loaded {
    // `px` holds four bytes per pixel, row by row, and stays empty when loading failed. `At`
    // checks no bounds, so the tests assert that `px` is not empty before they use it.
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

Loaded Load(const std::string& name) {
    Loaded img;
    int n = 0;
    // The last argument asks for four channels whatever the file stores; `n` only receives the
    // file's own count.
    unsigned char* data =
        stbi_load(test::AssetPath("sprites/" + name + ".png").c_str(), &img.w, &img.h, &n, 4);
    if (data) {
        // The pixels are copied because the decoder's buffer has to be given back with
        // stbi_image_free.
        img.px.assign(data, data + static_cast<size_t>(img.w) * img.h * 4);
        stbi_image_free(data);
    }
    return img;
}

// The icon rules below apply only to names in this list, so a new icon must be added here to be
// checked.
const char* kIcons[] = {"icon_play",       "icon_back",   "icon_audio_on", "icon_audio_off",
                        "icon_edit",       "icon_online", "icon_story",    "icon_lock",
                        "icon_star",       "icon_like",   "icon_dislike",  "icon_report",
                        "icon_close",      "icon_check",  "icon_retry",    "icon_arrow_up",
                        "icon_arrow_down", "icon_user",   "icon_trash",    "icon_plus"};

TEST(SpriteAssets, ManifestMatchesTheFiles) {
    auto entries = test::ReadManifest(test::AssetPath("sprites/manifest.txt"));
    std::set<std::string> names;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.kind, "sprite");
        EXPECT_EQ(e.file, "sprites/" + e.name + ".png");
        names.insert(e.name);
        Loaded img = Load(e.name);
        ASSERT_FALSE(img.px.empty());
        EXPECT_EQ(e.values.at("size"), std::to_string(img.w) + "x" + std::to_string(img.h));
        int l, t, r, b;
        // sscanf returns how many numbers it read. With fewer than 4 some of the variables would
        // be unset, so the test must stop before comparing them.
        ASSERT_EQ(std::sscanf(e.values.at("slice").c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
        // Opposite borders must leave at least one column and one row between them.
        EXPECT_LT(l + r, img.w);
        EXPECT_LT(t + b, img.h);
    }
    // These names must be present, but further sprites in the manifest are allowed.
    for (const char* name : {"panel_round", "button_face", "button_shadow", "circle", "ring",
                             "round_rect_small", "spinner", "overlay_shape", "white"})
        EXPECT_TRUE(names.count(name)) << name;
    for (const char* name : kIcons) EXPECT_TRUE(names.count(name)) << name;
}

TEST(SpriteAssets, IconsAreWhiteCentredAndBoldEnoughFor40Pixels) {
    for (const char* name : kIcons) {
        SCOPED_TRACE(name);
        Loaded img = Load(name);
        ASSERT_FALSE(img.px.empty());
        double sum = 0, sx = 0, sy = 0;
        // The bounds start inside out, so the first solid pixel sets all four. If there is none,
        // the differences stay negative and the size checks below fail.
        int minx = img.w, maxx = -1, miny = img.h, maxy = -1;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                const uint8_t* p = img.At(x, y);
                if (p[3] > 0) {
                    EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255) << x << "," << y;  // tintable
                }
                double a = p[3] / 255.0;
                // Alpha serves as the weight, so soft edge pixels count in part towards both the
                // coverage and the centre of mass.
                sum += a, sx += a * x, sy += a * y;
                // Only pixels more than half opaque widen the box; faint antialiased edges would
                // make the icon seem larger than it looks.
                if (p[3] > 128) {
                    minx = std::min(minx, x), maxx = std::max(maxx, x);
                    miny = std::min(miny, y), maxy = std::max(maxy, y);
                }
            }
        double coverage = sum / (img.w * img.h);
        EXPECT_GT(coverage, 0.1);  // enough ink to read when small
        EXPECT_LT(coverage, 0.6);  // not a blob
        // The sums use pixel indices, so a symmetric icon gives (w - 1) / 2, half a pixel under
        // the middle. The 12 percent leaves room for that and for lopsided icons such as an arrow.
        EXPECT_NEAR(sx / sum, img.w / 2.0, img.w * 0.12);
        EXPECT_NEAR(sy / sum, img.h / 2.0, img.h * 0.12);
        EXPECT_GT(maxx - minx, img.w / 2);  // uses its box
        EXPECT_GT(maxy - miny, img.h / 2);
        EXPECT_GE(minx, 1);  // and leaves an edge for filtering
        EXPECT_GE(miny, 1);
    }
}

TEST(SpriteAssets, UiShapesHaveTheirCharacter) {
    Loaded face = Load("button_face");
    ASSERT_FALSE(face.px.empty());
    int cx = face.w / 2;
    EXPECT_EQ(face.At(cx, face.h / 2)[0], 255);  // white body
    // The red channel alone stands for brightness here, four rows up from the bottom edge.
    EXPECT_LT(face.At(cx, face.h - 4)[0], 230);  // darker bottom rim
    EXPECT_EQ(face.At(cx, 4)[0], 255);           // no rim on top
    EXPECT_EQ(face.At(1, 1)[3], 0);              // rounded corner

    Loaded panel = Load("panel_round");
    ASSERT_FALSE(panel.px.empty());
    EXPECT_EQ(panel.At(panel.w / 2, panel.h / 2)[3], 255);
    EXPECT_GT(panel.At(panel.w / 2, panel.h - 8)[3], panel.At(panel.w / 2, 5)[3]);  // shadow below

    // The cover looks the same turned by a sixth.
    Loaded cover = Load("overlay_shape");
    ASSERT_FALSE(cover.px.empty());
    double worst = 0;
    // Every third pixel in both directions, one in nine, is enough to compare the outline.
    for (int y = 0; y < cover.h; y += 3)
        for (int x = 0; x < cover.w; x += 3) {
            Vec2 c{cover.w / 2.0, cover.h / 2.0};
            // The half pixel moves the sample to the pixel's centre, so the turn is about the true
            // middle of the picture. Corner samples can turn out of the frame and are skipped.
            Vec2 q = c + Rotate(Vec2{x + 0.5, y + 0.5} - c, 60);
            int qx = static_cast<int>(q.x), qy = static_cast<int>(q.y);
            if (qx < 0 || qy < 0 || qx >= cover.w || qy >= cover.h) continue;
            worst = std::max(worst, std::fabs(cover.At(x, y)[3] - cover.At(qx, qy)[3]) / 255.0);
        }
    // Truncating to a pixel can shift a sample across a soft edge and change its alpha a good
    // deal. A solid pixel landing on a clear one gives 1.0 and fails.
    EXPECT_LT(worst, 0.6);  // only pixel-grid differences along the edge
    EXPECT_EQ(cover.At(cover.w / 2, cover.h / 2)[3], 255);
    EXPECT_EQ(cover.At(0, 0)[3], 0);

    // The spinner's dots fade from the head round the circle.
    Loaded spin = Load("spinner");
    ASSERT_FALSE(spin.px.empty());
    std::set<int> levels;
    for (int k = 0; k < 12; ++k) {
        // Samples 12 points 30 degrees apart, 49 pixels from the centre and starting at the top.
        // The direction does not matter, as the set ignores order.
        Vec2 p = Vec2{spin.w / 2.0, spin.h / 2.0} + Rotate({0, -49.0}, -30.0 * k);
        // Dividing by 16 sorts alpha into 16 bands, so tiny differences do not count as separate
        // levels. Dots of equal strength would give one band, far from the 8 required.
        levels.insert(spin.At(static_cast<int>(p.x), static_cast<int>(p.y))[3] / 16);
    }
    EXPECT_GE(levels.size(), 8u);
    Loaded white = Load("white");
    ASSERT_FALSE(white.px.empty());
    // The loop covers alpha as well as colour, so the picture must be solid right up to its edges.
    for (size_t i = 0; i < white.px.size(); ++i) EXPECT_EQ(white.px[i], 255);
}

}  // namespace
}  // namespace dg::sprite
