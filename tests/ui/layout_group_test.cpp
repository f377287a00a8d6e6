/*
 * Checks how the vertical and grid layout groups place their children and size themselves. Each
 * test builds a group under the fixture's canvas, sets its options, and reads the rectangles after
 * a layout pass, or asks the grid for its shape directly. Y points up, so a group whose pivot is
 * its top-left corner has its rows at negative y, each lower than the one before.
 */
#include <gtest/gtest.h>

#include "platform/ui/grid_layout_group.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/vertical_layout_group.h"
#include "ui_fixture.h"

namespace dg {
namespace {

class LayoutGroupTest : public testing::UIFixture {
  protected:
    // Rectangles of the children in the group's own space, after layout.
    std::vector<Rect> ChildRects(RectTransform& group) {
        // Rectangles are only valid after a layout pass, so changes made by the test are applied
        // here before anything is read.
        canvas->UpdateLayout();
        std::vector<Rect> out;
        for (auto& c : group.node().children()) {
            if (!c->activeSelf()) continue;
            Rect r = c->GetBehaviour<RectTransform>()->rect();
            // A child's rect is measured from its own pivot. Adding the node's local position
            // moves it into the group's space, where the result no longer depends on the child's
            // pivot.
            out.push_back({c->localPosition.x + r.x, c->localPosition.y + r.y, r.width, r.height});
        }
        return out;
    }
};

TEST_F(LayoutGroupTest, VerticalStacksFromTheTopWithSpacingAndPadding) {
    RectTransform* list = UI::CreateRect(root(), "List", {0.5f, 0.5f}, {}, {400, 1000});
    list->pivot = {0, 1};  // own space: x 0..400, y -1000..0
    auto* vl = list->node().AddBehaviour<VerticalLayoutGroup>();
    // The order starts with left, right, top. Rows are therefore 400 - 10 - 20 = 370 wide, and the
    // first one starts 30 below the top edge.
    vl->padding = {10, 20, 30, 40};
    vl->spacing = 5;
    // The width of 999 is there to be overruled by the group, while the heights are kept as given.
    for (float h : {100.f, 50.f, 80.f}) UI::CreateRect(list->node(), "Row", {}, {}, {999, h});
    auto rects = ChildRects(*list);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (Rect{10, -130, 370, 100}));
    EXPECT_EQ(rects[1], (Rect{10, -185, 370, 50}));
    // Going down from the top: 30 of padding, a row of 100, a gap of 5, a row of 50 and another
    // gap of 5 put this row's top at -190 and its bottom at -270.
    EXPECT_EQ(rects[2], (Rect{10, -270, 370, 80}));
}

TEST_F(LayoutGroupTest, InactiveAndIgnoredChildrenTakeNoRoom) {
    RectTransform* list = UI::CreateRect(root(), "List", {0.5f, 0.5f}, {}, {400, 1000});
    list->pivot = {0, 1};
    list->node().AddBehaviour<VerticalLayoutGroup>();
    UI::CreateRect(list->node(), "A", {}, {}, {0, 100});
    UI::CreateRect(list->node(), "Hidden", {}, {}, {0, 100})->node().SetActive(false);
    RectTransform* loose = UI::CreateRect(list->node(), "Loose", {}, {}, {0, 100});
    loose->node().AddBehaviour<LayoutElement>()->ignoreLayout = true;
    RectTransform* b = UI::CreateRect(list->node(), "B", {}, {}, {0, 100});
    canvas->UpdateLayout();
    // Only A comes before it, so the slot runs from -100 to -200. If one of the two skipped rows
    // took room, the centre would be at -250.
    EXPECT_NEAR(b->node().localPosition.y, -150, 1e-3f);  // centre of the second slot
}

TEST_F(LayoutGroupTest, AFittingListGrowsWithItsRowsAndTheirWrappedText) {
    RectTransform* list = UI::CreateRect(root(), "List", {0.5f, 1}, {}, {500, 0});
    // Anchored and pivoted at the top, the list keeps its upper edge in place and grows downwards.
    list->pivot = {0.5f, 1};
    auto* vl = list->node().AddBehaviour<VerticalLayoutGroup>();
    vl->fitHeight = true;
    // Both rows are created with height 0. Their heights have to come from what they prefer: 120
    // from the layout element, and the wrapped text's height from the label.
    vl->controlChildHeight = true;
    vl->spacing = 10;
    RectTransform* fixed = UI::CreateRect(list->node(), "Fixed", {}, {}, {0, 0});
    fixed->node().AddBehaviour<LayoutElement>()->preferredHeight = 120;
    RectTransform* text = UI::CreateRect(list->node(), "Text", {}, {}, {0, 0});
    Label* l = text->node().AddBehaviour<Label>("word word word word word word word word word", 40);
    canvas->UpdateLayout();
    float wrapped = l->PreferredHeightForWidth(500);
    // Makes sure the text really wraps at 500, as otherwise the checks below would pass with a
    // single line and prove nothing about wrapping.
    EXPECT_GT(wrapped, l->PreferredHeightForWidth(5000));
    // The wrapped height depends on the width, so the group has to settle the row's width before
    // it can add up its own height: 120, one gap of 10 and the text.
    EXPECT_NEAR(list->rect().height, 120 + 10 + wrapped, 1e-3f);
    EXPECT_NEAR(text->rect().height, wrapped, 1e-3f);
}

TEST_F(LayoutGroupTest, GridFillsRowsOfAFixedColumnCount) {
    RectTransform* g = UI::CreateRect(root(), "Grid", {0.5f, 0.5f}, {}, {1000, 1000});
    g->pivot = {0, 1};
    auto* grid = g->node().AddBehaviour<GridLayoutGroup>();
    grid->cellSize = {100, 80};
    grid->spacing = {10, 20};
    // Left padding 5 and top padding 7, so the first cell's lower edge is at -7 - 80 = -87.
    grid->padding = {5, 0, 7, 0};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    for (int i = 0; i < 7; ++i) UI::CreateRect(g->node(), "Tile" + std::to_string(i));
    auto rects = ChildRects(*g);
    ASSERT_EQ(rects.size(), 7u);
    EXPECT_EQ(rects[0], (Rect{5, -87, 100, 80}));
    // Third column: 5 + 2 x (100 + 10) = 225.
    EXPECT_EQ(rects[2], (Rect{225, -87, 100, 80}));
    EXPECT_EQ(rects[3], (Rect{5, -187, 100, 80}));
    // The seventh tile starts a third row in the first column, two steps of 80 + 20 below the
    // first: -87 - 200 = -287.
    EXPECT_EQ(rects[6], (Rect{5, -287, 100, 80}));
}

TEST_F(LayoutGroupTest, GridShapesForEachConstraint) {
    RectTransform* g = UI::CreateRect(root(), "Grid", {0.5f, 0.5f}, {}, {350, 500});
    auto* grid = g->node().AddBehaviour<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->spacing = {10, 10};
    // Rows are rounded up: 7 children in 3 columns need 3 rows, and with 2 fixed rows they need 4
    // columns. A flexible grid doesn't open more columns than it has children, while a fixed
    // column count stands even with no children, giving 4 columns and 0 rows.
    struct Case {
        GridLayoutGroup::Constraint constraint;
        int constraintCount, children, columns, rows;
    } cases[] = {
        {GridLayoutGroup::Constraint::Flexible, 0, 7, 3, 3},  // 3 cells of 110 fit in 350
        {GridLayoutGroup::Constraint::Flexible, 0, 2, 2, 1},
        {GridLayoutGroup::Constraint::FixedColumnCount, 10, 30, 10, 3},
        {GridLayoutGroup::Constraint::FixedRowCount, 2, 7, 4, 2},
        {GridLayoutGroup::Constraint::FixedColumnCount, 4, 0, 4, 0},
    };
    for (const Case& c : cases) {
        grid->constraint = c.constraint;
        grid->constraintCount = c.constraintCount;
        int columns = 0, rows = 0;
        // The child count and width are passed in, so no tiles are created and no layout pass is
        // needed. Three cells with two gaps take 320 of the 350; a fourth would need 430.
        grid->GridShape(c.children, 350, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.children;
        EXPECT_EQ(rows, c.rows) << c.children;
    }
}

TEST_F(LayoutGroupTest, AFittingGridSizesItsContent) {
    RectTransform* g = UI::CreateRect(root(), "Grid", {0.5f, 0.5f}, {}, {0, 0});
    auto* grid = g->node().AddBehaviour<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 10;
    grid->fitWidth = grid->fitHeight = true;
    for (int i = 0; i < 25; ++i) UI::CreateRect(g->node(), "Tile");
    canvas->UpdateLayout();
    // 25 tiles in 10 columns fill two rows and half of a third. The width still counts ten columns
    // and the height three whole rows.
    EXPECT_EQ(g->rect().size(), (Vec2{1000, 300}));
}

}  // namespace
}  // namespace dg
