// What the windowed renderer may skip: blending for opaque pictures,
// sampling for one-colour ones, and the pass of a veil over the whole view.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/covering_veil.h"
#include "platform/render/texture_look.h"

namespace dg {
namespace {

// Four bytes make a texel, so 12 bytes give a width of 3; an empty list gives width 0, the case
// without pixels below.
TextureData Picture(std::vector<uint8_t> rgba) {
    TextureData t;
    t.width = static_cast<int>(rgba.size() / 4);
    t.height = 1;
    t.rgba = std::move(rgba);
    return t;
}

// Opaque needs alpha 255 in every texel, uniform the same four bytes in every texel. Neither
// implies the other, so the table holds all four combinations. A picture without pixels must claim
// neither.
TEST(TextureLookTest, TellsOpaqueAndOneColourPictures) {
    struct Case {
        const char* name;
        std::vector<uint8_t> rgba;
        bool opaque, uniform;
    } cases[] = {
        {"plain white", {255, 255, 255, 255, 255, 255, 255, 255}, true, true},
        {"one translucent colour", {10, 20, 30, 128, 10, 20, 30, 128}, false, true},
        {"two opaque colours", {255, 0, 0, 255, 0, 255, 0, 255}, true, false},
        // The last texel differs: the scan must reach the end.
        {"a hole in the last texel", {9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 254}, false, false},
        {"no pixels", {}, false, false},
    };
    for (const Case& c : cases) {
        TextureLook look = LookOf(Picture(c.rgba));
        EXPECT_EQ(look.opaque, c.opaque) << c.name;
        EXPECT_EQ(look.uniform, c.uniform) << c.name;
    }
    TextureLook look = LookOf(Picture({51, 102, 153, 204}));
    // The texel is the bytes over 255: 51 / 255 = 0.2, 102 / 255 = 0.4 and so on.
    EXPECT_EQ(look.texel, (Color{0.2f, 0.4f, 0.6f, 0.8f}));
}

// An orthographic view of world x and y from 0 to 10.
Mat4 ViewOfTenByTen() {
    Mat4 m;
    // Clip x is 0.2 * x - 1, so world 0 lands on -1 and world 10 on 1, the edges of clip space; y
    // works alike.
    m.at(0, 0) = m.at(1, 1) = 0.2f;
    m.at(0, 3) = m.at(1, 3) = -1;
    return m;
}

struct Layer {
    float x0, y0, x1, y1;
    Color colour;
    TextureId texture = 1;  // 1 draws flat in these tests, 2 does not
    DrawSpace space = DrawSpace::World;
};

class CoveringVeilTest : public ::testing::Test {
  protected:
    // Emptying the list first keeps one case out of the next, and the rising order draws the
    // layers as listed, so the last one lies on top.
    CoveringVeil Find(const std::vector<Layer>& layers) {
        list.Clear();
        int order = 0;
        for (const Layer& l : layers) {
            DrawCommand c;
            c.space = l.space;
            c.texture = l.texture;
            c.order = order++;
            Vec2 corners[4] = {{l.x0, l.y0}, {l.x1, l.y0}, {l.x1, l.y1}, {l.x0, l.y1}};
            Vec2 uvs[4] = {};
            list.AddQuad(c, corners, 0, uvs, l.colour);
        }
        // The search works on these batches, so they must be rebuilt from the list before it runs.
        BuildBatches(list, frame, false);
        return FindCoveringVeil(list, frame, ViewOfTenByTen(), [](const DrawCommand& c, Color& f) {
            f = Color{1, 1, 1, 0.5f};  // the material's tint times the texel
            return c.texture == 1;
        });
    }
    DrawList list;
    BatchedFrame frame;
};

// A batch of -1 means no veil. The islands and the veil differ in texture, so the veil is batch 1
// there. A quad ending at y = 9.5 reaches only 0.2 * 9.5 - 1 = 0.9 in clip space and leaves a
// strip bare. Vertex alpha 1 becomes 1 * 0.5 = 0.5, which still blends.
TEST_F(CoveringVeilTest, FindsOnlyATranslucentFlatQuadOverTheWholeView) {
    const Color grey{0.5f, 0.5f, 0.5f, 0.4f};
    struct Case {
        const char* name;
        std::vector<Layer> layers;
        int batch;
    } cases[] = {
        {"over the islands", {{2, 2, 4, 4, Color{}, 2}, {-50, -50, 60, 60, grey}}, 1},
        {"exactly the view", {{0, 0, 10, 10, grey}}, 0},
        {"short of the top", {{-50, -50, 60, 9.5f, grey}}, -1},
        {"sampled, not flat", {{-50, -50, 60, 60, grey, 2}}, -1},
        // Opaque vertices, but the flat colour halves their alpha.
        {"opaque vertices", {{-50, -50, 60, 60, Color{0.5f, 0.5f, 0.5f, 1}}}, 0},
        {"invisible", {{-50, -50, 60, 60, Color{0.5f, 0.5f, 0.5f, 0}}}, -1},
        {"screen space", {{-50, -50, 6000, 6000, grey, 1, DrawSpace::Screen}}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Find(c.layers).batch, c.batch) << c.name;
}

TEST_F(CoveringVeilTest, ItsColourIsTheVertexColourTimesTheFlatColour) {
    CoveringVeil v = Find({{-50, -50, 60, 60, Color{0.6f, 0.4f, 0.2f, 0.8f}}});
    ASSERT_EQ(v.batch, 0);
    // Vertex colours are stored as bytes, so the tolerance allows for rounding by half a step
    // (about 0.002) yet stays below a whole step, 1 / 255. Alpha is 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(v.colour.r, 0.6f, 0.003f);
    EXPECT_NEAR(v.colour.g, 0.4f, 0.003f);
    EXPECT_NEAR(v.colour.b, 0.2f, 0.003f);
    EXPECT_NEAR(v.colour.a, 0.4f, 0.003f);
}

TEST_F(CoveringVeilTest, AQuadOfTwoColoursIsNoVeil) {
    list.Clear();
    DrawCommand c;
    c.texture = 1;
    // AddQuad takes one colour for the whole quad, so these corners are made by hand. Only the
    // last differs, and only in its rgb: comparing alphas alone would miss it.
    DrawVertex v[4] = {MakeVertex({-50, -50, 0}, {}, Color{1, 1, 1, 0.5f}),
                       MakeVertex({60, -50, 0}, {}, Color{1, 1, 1, 0.5f}),
                       MakeVertex({60, 60, 0}, {}, Color{1, 1, 1, 0.5f}),
                       MakeVertex({-50, 60, 0}, {}, Color{0, 0, 0, 0.5f})};
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    list.Add(c, v, 4, quad, 6);
    BuildBatches(list, frame, false);
    CoveringVeil found =
        FindCoveringVeil(list, frame, ViewOfTenByTen(), [](const DrawCommand&, Color& f) {
            f = Color{};
            return true;
        });
    EXPECT_EQ(found.batch, -1);
}

// A bounding box is not enough. The small diamond's box, -4.9 to 14.9, holds the view, but its
// edges lie where |x - 5| + |y - 5| = 9.9, and the view's corner (0, 0) gives 10, just outside.
TEST_F(CoveringVeilTest, ATurnedQuadCountsOnlyWhenItHoldsEveryCornerOfTheView) {
    struct Case {
        const char* name;
        Vec2 corners[4];
        bool veil;
    } cases[] = {
        {"a diamond far larger than the view", {{5, -100}, {110, 5}, {5, 110}, {-100, 5}}, true},
        // Its edges pass just inside the view's corners.
        {"a diamond a little too small", {{5, -4.9f}, {14.9f, 5}, {5, 14.9f}, {-4.9f, 5}}, false},
        {"turned the other way round", {{-100, 5}, {5, 110}, {110, 5}, {5, -100}}, true},
        // Barely off upright, as a node's rotation may leave it.
        {"nearly upright", {{-50, -50}, {60, -50.0001f}, {60.0001f, 60}, {-50, 60}}, true},
    };
    for (const Case& k : cases) {
        list.Clear();
        DrawCommand c;
        c.texture = 1;
        Vec2 uvs[4] = {};
        list.AddQuad(c, k.corners, 0, uvs, Color{1, 1, 1, 0.5f});
        BuildBatches(list, frame, false);
        CoveringVeil found =
            FindCoveringVeil(list, frame, ViewOfTenByTen(), [](const DrawCommand&, Color& f) {
                f = Color{};
                return true;
            });
        EXPECT_EQ(found.batch, k.veil ? 0 : -1) << k.name;
    }
}

}  // namespace
}  // namespace dg
