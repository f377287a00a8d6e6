/*
 * Checks how text is broken into lines, sized and aligned, and how labels turn it into quads. The
 * layout tests call LayoutText directly with settings and a rectangle, then read back glyph
 * positions, line count, width and height. The label tests work on the fixture's canvas and draw
 * through Submit into a DrawList. Many expectations compare two layouts, so they don't depend on
 * exact font metrics.
 */
#include "platform/ui/text_layout.h"

#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/render/draw_list.h"
#include "platform/ui/font.h"
#include "ui_fixture.h"

namespace dg {
namespace {

// Collapses each run of glyphs with an equal baseline to one entry, giving one value per line that
// holds glyphs. The exact comparison needs all glyphs of a line to carry the same float, and a
// blank line adds nothing.
std::vector<float> Baselines(const TextLayout& l) {
    std::vector<float> out;
    for (auto& g : l.glyphs)
        if (out.empty() || out.back() != g.baseline) out.push_back(g.baseline);
    return out;
}

TEST(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    TextSettings s;
    s.fontSize = 40;
    Rect wide{0, 0, 10000, 100}, narrow{0, 0, 200, 100};
    TextLayout one = LayoutText("Place your thumb on the wheel", s, wide);
    TextLayout many = LayoutText("Place your thumb on the wheel", s, narrow);
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_GT(many.lineCount, 2);
    EXPECT_LE(many.width, 200 + 1e-3f);
    EXPECT_EQ(Baselines(many).size(), static_cast<size_t>(many.lineCount));
    // Every glyph of a wrapped line stays inside the rectangle.
    for (auto& g : many.glyphs) EXPECT_LE(g.x, 200) << static_cast<char>(g.codepoint);
    // Wrapping keeps every letter: spaces at the breaks are all that is lost.
    EXPECT_EQ(one.glyphs.size(), many.glyphs.size());
}

TEST(TextLayoutTest, AWordWiderThanTheLineBreaksInside) {
    TextSettings s;
    s.fontSize = 40;
    TextLayout l = LayoutText("Supercalifragilistic", s, Rect{0, 0, 100, 50});
    EXPECT_GT(l.lineCount, 2);
    // The word has 20 letters, so breaking inside it neither drops a letter nor adds a hyphen
    // glyph.
    EXPECT_EQ(l.glyphs.size(), 20u);
}

TEST(TextLayoutTest, LineBreaksAndSizeTagsSetTheLineHeights) {
    TextSettings s;
    s.fontSize = 40;
    TextLayout plain = LayoutText("Well done\nChallenges await!", s, Rect{0, 0, 2000, 0});
    TextLayout big =
        LayoutText("<size=170%>Well done</size>\nChallenges await!", s, Rect{0, 0, 2000, 0});
    EXPECT_EQ(plain.lineCount, 2);
    EXPECT_GT(big.height, plain.height);
    EXPECT_GT(big.width, plain.width * 0.9f);
    TextLayout blankEnd = LayoutText("a\n", s, Rect{0, 0, 2000, 0});
    // A trailing line break opens a second, empty line that still counts.
    EXPECT_EQ(blankEnd.lineCount, 2);
}

TEST(TextLayoutTest, AlignsLinesAndTheBlock) {
    TextSettings s;
    s.fontSize = 40;
    // Spans -250 to 250 across and -100 to 100 upwards, so its centre is the origin and centred
    // text starts half its width left of zero.
    Rect r{-250, -100, 500, 200};
    s.alignment = Alignment::UpperLeft;
    TextLayout left = LayoutText("Hi", s, r);
    s.alignment = Alignment::MiddleCenter;
    TextLayout mid = LayoutText("Hi", s, r);
    s.alignment = Alignment::LowerRight;
    TextLayout right = LayoutText("Hi", s, r);
    EXPECT_FLOAT_EQ(left.glyphs[0].x, -250);
    EXPECT_NEAR(mid.glyphs[0].x, -mid.width / 2, 1e-3f);
    EXPECT_NEAR(right.glyphs[0].x, 250 - right.width, 1e-3f);
    EXPECT_GT(left.glyphs[0].baseline, mid.glyphs[0].baseline);
    EXPECT_GT(mid.glyphs[0].baseline, right.glyphs[0].baseline);
    // The block is centred: as much room above the text as below it.
    float top = mid.glyphs[0].baseline + mid.caretAscent, bottom = top - mid.height;
    EXPECT_NEAR(100 - top, bottom + 100, 1e-3f);
}

TEST(TextLayoutTest, TabularFiguresKeepTimersFromJittering) {
    TextSettings s;
    s.fontSize = 40;
    s.tabular = true;
    Rect r{0, 0, 1000, 0};
    // Both strings hold four digits and a colon, so the widths agree when a 1 advances as far as
    // an 8 or a 0.
    float w1 = LayoutText("11:11", s, r).width, w8 = LayoutText("88:08", s, r).width;
    EXPECT_FLOAT_EQ(w1, w8);
}

class LabelTest : public testing::UIFixture {};

TEST_F(LabelTest, PreferredSizesFollowTheText) {
    Image* box = Box(root(), "Box", {0, 0}, {300, 400});
    Label* l = UI::CreateLabel(box->node(), "Text", "Short", 40);
    float shortWidth = l->preferredWidth();
    l->text = "A much longer sentence than that";
    EXPECT_GT(l->preferredWidth(), shortWidth);
    // 5000 units keep the sentence on one line, which gives the single-line height to compare
    // with.
    float oneLine = l->PreferredHeightForWidth(5000);
    EXPECT_GT(l->preferredHeight(), oneLine * 1.5f);  // wrapped to 300 units
    l->wrap = false;
    EXPECT_FLOAT_EQ(l->preferredHeight(), oneLine);
}

TEST_F(LabelTest, DrawsOneQuadPerVisibleGlyphFromTheAtlas) {
    Label* l = UI::CreateLabel(root(), "Text", "<color=#FF0000>ab</color> c", 40);
    DrawList list;
    canvas->Submit(list);
    ASSERT_EQ(list.commands().size(), 1u);
    // Three letters are visible, each drawn as two triangles of three indices, 18 in all. The
    // space adds no quad, and the red and plain letters share one command, with colour held in the
    // vertices.
    EXPECT_EQ(list.commands()[0].indexCount, 3u * 6);
    EXPECT_EQ(list.commands()[0].space, DrawSpace::Screen);
    EXPECT_EQ(list.vertices()[0].r, 255);
    EXPECT_EQ(list.vertices()[0].g, 0);
    EXPECT_EQ(l->plainText(), "ab c");
}

TEST_F(LabelTest, AMissingFontIsReportedOnceAndDrawsBoxes) {
    LogCapture log;
    Fonts::SetDirectory("/nonexistent-fonts");
    UI::CreateLabel(root(), "Text", "No font", 40);
    DrawList list;
    canvas->Submit(list);
    canvas->Submit(list);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    ASSERT_FALSE(list.commands().empty());
    EXPECT_EQ(list.commands()[0].indexCount, 6u * 6);  // a box for each of the six letters
    UI::ResetResources();
}

}  // namespace
}  // namespace dg
