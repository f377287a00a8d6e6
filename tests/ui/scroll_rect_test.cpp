/*
 * Checks scrolling by drag, flick, wheel and code on a list taller than its viewport. The fixture
 * builds the list and records the reported positions; the tests then simulate input, let time pass
 * and read how far the content has moved. That offset is 0 at the top and grows as later rows come
 * up, to at most 2000 - 800 = 1200 at rest. The normalized position runs the other way, from 1 at
 * the top to 0 at the bottom.
 */
#include "platform/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/vertical_layout_group.h"
#include "ui_fixture.h"

namespace dg {
namespace {

// A 600 x 800 vertical list of twenty 100-unit rows (2000 units of content).
class ScrollRectTest : public testing::UIFixture {
  protected:
    ScrollRectTest() {
        RectTransform* area = UI::CreateRect(root(), "Area", {0.5f, 0.5f}, {}, {600, 800});
        view = UI::CreateScrollView(area->node(), "List");
        auto* layout = view.content->node().AddBehaviour<VerticalLayoutGroup>();
        // Lets the content's height follow its rows, which is where the 2000 units come from. The
        // scroll range depends on it.
        layout->fitHeight = true;
        for (int i = 0; i < 20; ++i) {
            RectTransform* row = UI::CreateRect(view.content->node(), "Row" + std::to_string(i));
            row->sizeDelta = {0, 100};
        }
        view.scroll->onValueChanged.ConnectForever([this](Vec2 p) { changes.push_back(p); });
        // The content needs its height before a test scrolls, since the range is worked out from
        // it.
        canvas->UpdateLayout();
    }
    float y() const { return view.content->anchoredPosition.y; }

    UI::ScrollView view;
    std::vector<Vec2> changes;
    const Vec2 centre{540, 960};
};

TEST_F(ScrollRectTest, ContentFollowsTheDragAndStartsAtTheTop) {
    EXPECT_NEAR(view.content->rect().height, 2000, 1e-3f);
    EXPECT_NEAR(view.scroll->verticalNormalizedPosition(), 1, 1e-4f);
    Press(centre);
    MoveTo(centre + Vec2{0, 20});
    MoveTo(centre + Vec2{0, 320});
    // The content has moved the full distance from the press, so the 20 pixels of the first small
    // move aren't lost.
    EXPECT_NEAR(y(), 320, 1e-3f);  // one pixel is one unit on this screen
    EXPECT_NEAR(view.scroll->verticalNormalizedPosition(), 1 - 320.f / 1200, 1e-4f);
    EXPECT_FALSE(changes.empty());
}

TEST_F(ScrollRectTest, AFlickGlidesOnThenSettles) {
    Press(centre);
    // Several moves in a row rather than one jump, so the content has a speed of its own when the
    // press ends.
    for (int i = 1; i <= 5; ++i) MoveTo(centre + Vec2{0, 40.f * i});
    Release();
    float released = y();
    EXPECT_GT(view.scroll->velocity.y, 100);
    Run(0.5);
    float gliding = y();
    EXPECT_GT(gliding, released + 20);
    Run(8);
    // Compared with exactly zero: the glide has to come to a real stop and not just creep ever
    // more slowly. The position check after another second relies on that.
    EXPECT_EQ(view.scroll->velocity.y, 0);
    float settled = y();
    Run(1);
    EXPECT_EQ(y(), settled);
    // However strong the flick, the content comes to rest no further than its bottom end.
    EXPECT_LE(settled, 1200 + 1e-3f);
}

TEST_F(ScrollRectTest, PulledPastTheTopItStretchesLessAndSpringsBack) {
    Press(centre);
    MoveTo(centre + Vec2{0, -20});
    // The content is at the top already, so dragging down pulls it past its end and the offset
    // turns negative.
    MoveTo(centre + Vec2{0, -400});
    // Pulled 400 units but the rubber band gives less.
    EXPECT_LT(y(), 0);
    EXPECT_GT(y(), -400);
    Release();
    // Once let go, the list has time to return to its end and has to finish there without any
    // speed left.
    Run(2);
    EXPECT_NEAR(y(), 0, 1e-2f);
    EXPECT_EQ(view.scroll->velocity.y, 0);
}

TEST_F(ScrollRectTest, ClampedListsStopAtTheEnds) {
    view.scroll->movementType = ScrollRect::Movement::Clamped;
    // 1800 is more than the range of 1200. A clamped list stops right at the end, so nothing is
    // left to spring back after the release.
    DragFrom(centre, centre + Vec2{0, 1800}, 10);  // far past the bottom end
    EXPECT_NEAR(y(), 1200, 1e-3f);
    Run(1);
    EXPECT_NEAR(y(), 1200, 1e-3f);
    EXPECT_NEAR(view.scroll->verticalNormalizedPosition(), 0, 1e-4f);
}

TEST_F(ScrollRectTest, NormalizedPositionMovesTheContent) {
    view.scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(y(), 1200, 1e-3f);
    view.scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(y(), 600, 1e-3f);
    ASSERT_FALSE(changes.empty());
    // Moves made from code are reported just like drags.
    EXPECT_NEAR(changes.back().y, 0.5f, 1e-4f);
}

TEST_F(ScrollRectTest, APressStopsTheGlide) {
    Press(centre);
    for (int i = 1; i <= 5; ++i) MoveTo(centre + Vec2{0, 40.f * i});
    Release();
    // Pressing again without moving is enough to catch the list. The offset is then compared
    // exactly, since even a little leftover speed would change it within half a second.
    Press(centre);
    float held = y();
    Run(0.5);
    EXPECT_EQ(y(), held);
    Release();
}

TEST_F(ScrollRectTest, TheMouseWheelScrolls) {
    // The pointer has to be over the list for the wheel to reach it.
    Input::SetMousePosition(centre);
    Input::AddScroll({0, -3});  // wheel down: later rows come up
    Frame();
    EXPECT_NEAR(y(), 3 * view.scroll->scrollSensitivity, 1e-3f);
}

TEST_F(ScrollRectTest, ShortContentStaysAtTheTop) {
    // Leaves three rows, 300 units in a viewport of 800, so there is nothing to scroll. The drag
    // may pull the content along, but it has to come back to 0.
    for (int i = 3; i < 20; ++i) view.content->node().child(i)->SetActive(false);
    canvas->UpdateLayout();
    DragFrom(centre, centre + Vec2{0, 300});
    Run(2);
    EXPECT_NEAR(y(), 0, 1e-2f);
}

TEST_F(ScrollRectTest, RowsOutsideTheViewportAreNotDrawn) {
    for (int i = 0; i < 20; ++i)
        view.content->node().child(i)->AddBehaviour<Image>("", Color{1, 0, 0, 1});
    DrawList list;
    canvas->Submit(list);
    int quads = 0;
    for (auto& c : list.commands()) {
        // The commands that draw rows carry the viewport as their clip rectangle: 600 x 800
        // centred at (540, 960) starts at (240, 560).
        if (c.hasClip) {
            EXPECT_NEAR(c.clipX, 240, 1e-3f);
            EXPECT_NEAR(c.clipY, 560, 1e-3f);
            EXPECT_NEAR(c.clipW, 600, 1e-3f);
            EXPECT_NEAR(c.clipH, 800, 1e-3f);
            // A plain picture is two triangles, or six indices.
            quads += static_cast<int>(c.indexCount / 6);
        }
    }
    // 800 units of viewport hold eight rows of 100. The ninth starts exactly on the lower edge and
    // must not count as visible.
    EXPECT_EQ(quads, 8);  // the eight rows that show (and the viewport's empty picture)
}

}  // namespace
}  // namespace dg
