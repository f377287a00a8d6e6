#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/draw_list.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "ui_fixture.h"

namespace dg {
namespace {

class TextRimTest : public testing::UIFixture {
  protected:
    // The canvas's vertices as drawn, four per glyph quad.
    std::vector<DrawVertex> Draw() {
        DrawList list;
        canvas->Submit(list);
        std::vector<DrawVertex> out;
        for (const DrawCommand& c : list.commands())
            for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i)
                out.push_back(list.vertices()[list.indices()[i]]);
        return out;
    }
};

// A rim draws the letters again in its colour round a circle of its width,
// all before the letters themselves, which stay where they were.
TEST_F(TextRimTest, TheRimGoesUnderTheLettersAtItsWidth) {
    RectTransform* rt = UI::CreateRect(canvas->node(), "Title", {0.5f, 0.5f}, {}, {600, 200});
    auto* label = rt->node().AddBehaviour<Label>("Hi", 96, true);
    label->color = Color::Hex(0xFFFFFF);
    Frame();
    const std::vector<DrawVertex> plain = Draw();
    ASSERT_FALSE(plain.empty());

    label->outlineColor = Color::Hex(0x1B2340);
    label->outlineWidth = 6;
    const std::vector<DrawVertex> rimmed = Draw();
    ASSERT_EQ(rimmed.size(), plain.size() * 17);  // sixteen steps of rim, then the letters
    const size_t rim = rimmed.size() - plain.size();
    for (size_t i = 0; i < rim; ++i) {
        EXPECT_EQ(rimmed[i].r, 0x1B);
        EXPECT_EQ(rimmed[i].b, 0x40);
        // Each rim copy sits the rim's width from its letter, give or take
        // the pixel the crisp placement rounds to (one canvas unit is one pixel here).
        const DrawVertex& letter = plain[i % plain.size()];
        float d = std::hypot(rimmed[i].x - letter.x, rimmed[i].y - letter.y);
        EXPECT_NEAR(d, 6, 1.0f) << i;
    }
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(rimmed[rim + i].x, plain[i].x);
        EXPECT_EQ(rimmed[rim + i].y, plain[i].y);
        EXPECT_EQ(rimmed[rim + i].r, 0xFF);
    }

    label->outlineColor = Color{0, 0, 0, 0};  // no colour, no rim
    EXPECT_EQ(Draw().size(), plain.size());
}

}  // namespace
}  // namespace dg
