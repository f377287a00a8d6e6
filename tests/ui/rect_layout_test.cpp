/*
 * Checks the geometry beneath the UI, from a single rectangle up to a whole canvas. The first
 * tests call the placement and scale calculations directly with tables of cases, so they need no
 * canvas. The later ones change the screen size or a node's scale and compare the resulting pixel
 * rectangles, which depend on both calculations together. Screens of one pixel or with no valid
 * size are included because they must still give finite numbers.
 */
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_raycast.h"
#include "ui_fixture.h"

namespace dg {
namespace {

using testing::UIFixture;

// Anchors are fractions of the parent, and sizeDelta is added to the span between them. The
// resulting rectangle is laid around the pivot, which becomes the origin of its own space.
// Example: anchors from 0 to 1 in a 200 x 100 parent with a sizeDelta of (-20, -10) give 180 x 90,
// and a centred pivot puts its corner at (-90, -45).
struct PlaceCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expectRect;   // own space
    Vec2 expectPivot;  // in the parent's space
};

// Parent rectangle: 200 x 100 with its pivot at the centre: (-100, -50) to (100, 50).
TEST(RectTransformTest, PlacesByAnchorsPivotAndSize) {
    const Rect parent{-100, -50, 200, 100};
    const PlaceCase cases[] = {
        {"centred point anchor",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {40, 20},
         {-20, -10, 40, 20},
         {0, 0}},
        {"moved by anchoredPosition",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {10, -5},
         {40, 20},
         {-20, -10, 40, 20},
         {10, -5}},
        {"top-left anchor, top-left pivot",
         {0, 1},
         {0, 1},
         {0, 1},
         {5, -5},
         {40, 20},
         {0, -20, 40, 20},
         {-95, 45}},
        {"stretched with insets",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-20, -10},
         {-90, -45, 180, 90},
         {0, 0}},
        {"stretched across, fixed height at the top",
         {0, 1},
         {1, 1},
         {.5f, 1},
         {0, 0},
         {0, 30},
         {-100, -30, 200, 30},
         {0, 50}},
        {"pivot at the bottom right",
         {1, 0},
         {1, 0},
         {1, 0},
         {0, 0},
         {50, 50},
         {-50, 0, 50, 50},
         {100, -50}},
    };
    Scene scene;
    Node* n = scene.CreateNode("n");
    // One transform serves all cases. That works because the loop sets every field that differs
    // between them, so nothing carries over.
    auto* rt = n->AddBehaviour<RectTransform>();
    for (const PlaceCase& c : cases) {
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        RectTransform::Placement p = rt->Place(parent);
        EXPECT_EQ(p.rect, c.expectRect) << c.what;
        // The pivot sits at the anchor point moved by anchoredPosition. For the top-left case that
        // is (-100, 50) plus (5, -5), or (-95, 45).
        EXPECT_EQ(p.pivotInParent, c.expectPivot) << c.what;
    }
}

struct ScaleCase {
    const char* what;
    Vec2 screen;
    CanvasScaleMode mode;
    float match;
    float expectScale;
};

TEST(CanvasTest, ScalesFromTheReferenceResolution) {
    const Vec2 reference{1080, 1920};
    // The modes combine two ratios, screen width to reference width and screen height to reference
    // height. For 1280 x 720 they are about 1.185 and 0.375: Expand takes the smaller, Shrink the
    // larger. The halfway case has ratios 2 and 0.5, whose logarithms cancel out to a scale of 1,
    // where a plain average would give 1.25.
    const ScaleCase cases[] = {
        {"portrait phone at the reference", {1080, 1920}, CanvasScaleMode::Expand, 0, 1},
        {"smaller portrait phone", {540, 960}, CanvasScaleMode::Expand, 0, 0.5f},
        {"landscape desktop: the height decides", {1280, 720}, CanvasScaleMode::Expand, 0, 0.375f},
        {"landscape, shrink: the width decides",
         {1280, 720},
         CanvasScaleMode::Shrink,
         0,
         1280.f / 1080},
        {"match width", {1280, 720}, CanvasScaleMode::MatchWidthOrHeight, 0, 1280.f / 1080},
        {"match height", {1280, 720}, CanvasScaleMode::MatchWidthOrHeight, 1, 0.375f},
        {"halfway, in log space", {2160, 960}, CanvasScaleMode::MatchWidthOrHeight, 0.5f, 1},
        {"constant", {1280, 720}, CanvasScaleMode::ConstantPixelSize, 0, 1},
    };
    for (const ScaleCase& c : cases)
        EXPECT_NEAR(Canvas::ComputeScale(c.screen, reference, c.mode, c.match, 1), c.expectScale,
                    1e-4f)
            << c.what;
}

// Tries each screen with each reference in three modes. A zero reference invites a division by
// zero, and a zero or negative screen has no usable logarithm. The scale must also stay above
// zero, because the canvas size in units is the screen size divided by it.
TEST(CanvasTest, DegenerateScreensAndReferencesGiveAFiniteScale) {
    const Vec2 screens[] = {{1, 1}, {0, 0}, {-5, 3}, {1, 2000}};
    const Vec2 references[] = {{1080, 1920}, {0, 0}, {0, 1920}};
    for (Vec2 s : screens)
        for (Vec2 r : references)
            for (auto mode : {CanvasScaleMode::Expand, CanvasScaleMode::Shrink,
                              CanvasScaleMode::MatchWidthOrHeight}) {
                float k = Canvas::ComputeScale(s, r, mode, 0.5f, 1);
                EXPECT_TRUE(std::isfinite(k) && k > 0) << s.x << "x" << s.y;
            }
}

class CanvasLayoutTest : public UIFixture {};

TEST_F(CanvasLayoutTest, LandscapeKeepsTheReferenceAreaAndWidensTheCanvas) {
    Screen::Set(1280, 720);
    EXPECT_NEAR(canvas->size().y, 1920, 1e-2f);
    // The height sets the scale of 0.375, so the canvas keeps its 1920 units of height and becomes
    // about 3413 units wide.
    EXPECT_NEAR(canvas->size().x, 1280 / 0.375f, 1e-1f);
    // A bar anchored to the top edge spans the screen's width in pixels.
    RectTransform* bar = UI::CreateRect(root(), "Bar", {0, 1}, {}, {0, 100});
    // Moving the right anchor to the far corner stretches the bar across the canvas. With a
    // sizeDelta of 0 in x it has exactly the canvas width, and the pivot on its top edge makes it
    // hang down from the screen's edge.
    bar->anchorMax = {1, 1};
    bar->pivot = {0.5f, 1};
    canvas->UpdateLayout();
    Rect px = bar->screenRect();
    EXPECT_NEAR(px.x, 0, 1e-3f);
    EXPECT_NEAR(px.width, 1280, 1e-2f);
    EXPECT_NEAR(px.yMax(), 720, 1e-2f);
    // 100 units at a scale of 0.375.
    EXPECT_NEAR(px.height, 37.5f, 1e-3f);
}

TEST_F(CanvasLayoutTest, AScaledNodeScalesItsRectangleAndChildren) {
    Image* parent = Box(root(), "Parent", {0, 0}, {200, 200});
    Image* child = Box(parent->node(), "Child", {50, 0}, {20, 20});
    // Only the transform's scale changes, not its size in units. The doubling has to reach the
    // pixel rectangles of both parent and child through the node's matrix.
    parent->node().localScale = {2, 2, 1};
    canvas->UpdateLayout();
    auto* prt = parent->node().GetBehaviour<RectTransform>();
    auto* crt = child->node().GetBehaviour<RectTransform>();
    EXPECT_EQ(prt->screenRect(), (Rect{340, 760, 400, 400}));
    // The child sits 50 units right of the parent's centre: 100 pixels when doubled.
    EXPECT_EQ(crt->screenRect(), (Rect{620, 940, 40, 40}));
    // The point lies inside both boxes, and the child wins because it is drawn over its parent.
    // Without the scaling the child would span x 580 to 600 and miss it.
    EXPECT_EQ(UI::Raycast({635, 955}), &child->node());
}

TEST_F(CanvasLayoutTest, TinyScreensLayOutWithoutFailing) {
    Image* panel = Box(root(), "Panel", {0, 0}, {500, 500});
    Label* label = UI::CreateLabel(panel->node(), "Text", "A line that wraps a lot", 40);
    // One pixel in both directions, then in each direction alone, so that very small and very
    // lopsided canvases are both covered.
    for (Vec2 screen : {Vec2{1, 1}, Vec2{1, 1920}, Vec2{1080, 1}}) {
        Screen::Set(static_cast<int>(screen.x), static_cast<int>(screen.y));
        DrawList list;
        canvas->Submit(list);
        Rect r = panel->node().GetBehaviour<RectTransform>()->screenRect();
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.width));
        EXPECT_TRUE(std::isfinite(label->preferredHeight()));
        // The answer doesn't matter here; the call just has to get through on such a canvas.
        UI::IsPointerOverUI({0, 0});
    }
}

}  // namespace
}  // namespace dg
