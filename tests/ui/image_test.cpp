/*
 * Checks how pictures, glyphs and custom shapes become triangles in a draw list and how they are
 * grouped into draw calls. The image tests place boxes around the middle of the fixture's canvas,
 * submit it and compare the resulting vertices with rectangles worked out by hand. Positions are
 * in pixels with y pointing up, so a 400 x 100 box centred at (540, 960) spans (340, 910) to (740,
 * 1010). The later tests turn to the texture shared by glyphs and sprites and to shapes that bring
 * a material.
 */
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include "platform/render/textures.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/font.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_mesh.h"
#include "platform/ui/ui_sprites.h"
#include "ui_fixture.h"

namespace dg {
namespace {

class ImageTest : public testing::UIFixture {
  protected:
    // Submits the canvas and returns the bounding box of its vertices.
    Rect Drawn(DrawList& list) {
        // Clearing first keeps vertices from an earlier submit out of the box, so a test can reuse
        // one list for several pictures.
        list.Clear();
        canvas->Submit(list);
        // The corners start far beyond the canvas and reversed, so the first vertex replaces both.
        // With no vertices the result stays inverted and meaningless, which is why the zero-fill
        // check looks at the vertex list instead.
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (auto& v : list.vertices()) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
        }
        return Rect::MinMax(lo, hi);
    }
    size_t Triangles(const DrawList& list) { return list.indices().size() / 3; }
};

TEST_F(ImageTest, FillAmountCutsThePicture) {
    Image* bar = Box(root(), "Bar", {0, 0}, {400, 100});
    bar->type = ImageType::Filled;
    DrawList list;
    // Each row sets method, origin and amount anew, so the rows don't depend on one another. A
    // quarter of 400 is 100: origin 0 keeps x 340 to 440, origin 1 keeps 640 to 740. For vertical
    // fills origin 0 is the bottom half and origin 1 the top.
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Rect expect;
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {340, 910, 100, 100}},
        {FillMethod::Horizontal, 1, 0.25f, {640, 910, 100, 100}},
        {FillMethod::Vertical, 0, 0.5f, {340, 910, 400, 50}},
        {FillMethod::Vertical, 1, 0.5f, {340, 960, 400, 50}},
        {FillMethod::Horizontal, 0, 7, {340, 910, 400, 100}},  // clamped to the whole
    };
    for (const Case& c : cases) {
        bar->fillMethod = c.method;
        bar->fillOrigin = c.origin;
        bar->fillAmount = c.amount;
        EXPECT_EQ(Drawn(list), c.expect) << c.amount;
    }
    bar->fillAmount = 0;
    Drawn(list);
    EXPECT_TRUE(list.vertices().empty());
}

TEST_F(ImageTest, RadialFillSweepsFromTheTop) {
    Image* ring = Box(root(), "Ring", {0, 0}, {200, 200});
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    DrawList list;
    // The ring spans (440, 860) to (640, 1060), so the quarter right of and above its centre
    // starts at (540, 960).
    ring->fillAmount = 0.25f;  // the top-right quarter, clockwise
    EXPECT_EQ(Drawn(list), (Rect{540, 960, 100, 100}));
    ring->fillAmount = 0.5f;  // the right half
    EXPECT_EQ(Drawn(list), (Rect{540, 860, 100, 200}));
    // The same half swept the other way covers x 440 to 540 instead of 540 to 640.
    ring->fillClockwise = false;
    EXPECT_EQ(Drawn(list), (Rect{440, 860, 100, 200}));
}

TEST_F(ImageTest, SlicedPicturesKeepTheirBordersAndShrinkThemWhenSmall) {
    UISprites::SetBorder("test_sliced", 10, 10, 10, 10);
    Image* panel = Box(root(), "Panel", {0, 0}, {300, 200});
    panel->sprite = "test_sliced";  // missing on disk: a 16 x 16 placeholder
    panel->type = ImageType::Sliced;
    DrawList list;
    Drawn(list);
    // Nine patches of two triangles each: four corners, four edges and the middle.
    EXPECT_EQ(Triangles(list), 9u * 2);
    std::vector<float> xs;
    for (auto& v : list.vertices())
        if (std::find(xs.begin(), xs.end(), v.x) == xs.end()) xs.push_back(v.x);
    // Patches share their cut lines, so only four distinct x values remain. The panel spans 390 to
    // 690, and the 10-unit borders cut it at 400 and 680.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{390, 400, 680, 690}));
    // Narrower than its borders: they share the width instead of overlapping.
    panel->node().GetBehaviour<RectTransform>()->sizeDelta = {10, 200};
    // Two borders of 10 need 20 units but only 10 are there. The picture must still end at 535 and
    // 545, half of 10 on either side of 540.
    EXPECT_EQ(Drawn(list), (Rect{535, 860, 10, 200}));
}

TEST_F(ImageTest, PicturesAndGlyphsShareOneTextureSoAScreenDrawsInOneCall) {
    for (int i = 0; i < 40; ++i) {
        // Eight boxes to a row, 120 apart and 100 wide, so neighbours don't overlap. Named and
        // empty sprites alternate and the labels cycle through sizes 30, 40 and 50, which would
        // split the batch if any of them used another texture.
        Image* img = Box(root(), "Box", {float(i % 8) * 120 - 420, float(i / 8) * 150}, {100, 100});
        img->sprite = i % 2 ? "icon_like" : "";
        UI::CreateLabel(img->node(), "Text", std::to_string(i), 30 + i % 3 * 10);
    }
    DrawList list;
    canvas->Submit(list);
    EXPECT_EQ(list.CountBatches(), 1);
}

TEST_F(ImageTest, TheAtlasGrowsAndKeepsEveryGlyph) {
    // Many sizes of many letters: more than the first texture holds.
    Label* l = UI::CreateLabel(root(), "Text", "", 40);
    std::string all;
    for (char c = 'A'; c <= 'Z'; ++c) all += c;
    // Read at run time rather than assumed, because the atlas is reached through static calls and
    // may already hold entries from other tests.
    int firstSize = UIAtlas::size();
    DrawList list;
    // Each pass asks for the alphabet at a new size, and the loop stops as soon as the atlas has
    // grown. If size 200 is reached without growth, the check below fails instead of the loop
    // running on.
    for (int size = 60; size <= 200 && UIAtlas::size() == firstSize; size += 4) {
        l->text = all;
        l->fontSize = static_cast<float>(size);
        list.Clear();
        canvas->Submit(list);
    }
    EXPECT_GT(UIAtlas::size(), firstSize);
    // Earlier glyphs still point at their own pixels in the grown texture.
    const GlyphBitmap& a = Fonts::Get(FontFace::Regular)->Glyph(U'A', 60);
    // The region has to be read after the growth: its coordinates are fractions of the texture, so
    // the same pixels have other fractions once the size changes.
    AtlasRegion r = UIAtlas::Region(a.entry);
    const TextureData& t = Textures::Get(UIAtlas::texture());
    EXPECT_EQ(t.width, UIAtlas::size());
    int x = static_cast<int>((r.u0 + r.u1) / 2 * t.width);
    // The v coordinate counts from the bottom while the pixel rows count from the top, hence the
    // flip. A middle v of 0.75 in a texture 1024 high gives row 256.
    int yTop = static_cast<int>((1 - (r.v0 + r.v1) / 2) * t.height);
    // Counts samples in a 17 x 17 square around the glyph's middle whose alpha, the fourth byte of
    // a pixel, is above half.
    int opaque = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
            opaque += t.rgba[((yTop + dy) * t.width + x + dx) * 4 + 3] > 128;
    EXPECT_GT(opaque, 10);  // the middle of an "A" has ink
}

// A shape of its own with a shader of its own, as widgets outside the toolkit draw.
class Diamond : public Graphic {
  public:
    // Joins the midpoints of the rectangle's four sides, in the order bottom, right, top, left,
    // after mapping them to pixels. The two triangles share the edge from bottom to top.
    void Populate(UIMesh& mesh, const UIVisit& v) override {
        const Rect& r = v.rect;
        Vec2 p[4] = {v.toPixels.Apply(Vec2{r.center().x, r.y}),
                     v.toPixels.Apply(Vec2{r.xMax(), r.center().y}),
                     v.toPixels.Apply(Vec2{r.center().x, r.yMax()}),
                     v.toPixels.Apply(Vec2{r.x, r.center().y})};
        // With all four corners on the white spot of the atlas, the texture adds no pattern of its
        // own.
        Vec2 w = UIAtlas::WhiteUV();
        Vec2 uv[4] = {w, w, w, w};
        const uint32_t tris[] = {0, 1, 2, 2, 3, 0};
        // Index 9 points past the four vertices given, so the mesh has to refuse this call. The
        // test below sees that in the index count, which stays 6 instead of 9.
        const uint32_t stray[] = {0, 1, 9};
        mesh.Triangles(UIAtlas::texture(), p, uv, 4, tris, 6, color);
        mesh.Triangles(UIAtlas::texture(), p, uv, 4, stray, 3, color);  // dropped
    }
};

TEST_F(ImageTest, GraphicsWithAMaterialDrawApart) {
    Box(root(), "Before", {0, 0}, {50, 50});
    RectTransform* rt = UI::CreateRect(root(), "Diamond", {0.5f, 0.5f}, {}, {100, 100});
    auto* d = rt->node().AddBehaviour<Diamond>();
    d->material = std::make_shared<Material>("cover");
    // Has no material, like the first box. It still needs a command of its own, because merging it
    // with the first would change the order in which the three are painted.
    Box(root(), "After", {0, 0}, {50, 50});
    DrawList list;
    canvas->Submit(list);
    ASSERT_EQ(list.commands().size(), 3u);
    EXPECT_EQ(list.commands()[1].material, d->material.get());
    EXPECT_EQ(list.commands()[1].indexCount, 6u);
    EXPECT_EQ(list.commands()[2].material, nullptr);
}

}  // namespace
}  // namespace dg
