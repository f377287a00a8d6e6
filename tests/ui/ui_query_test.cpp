/*
 * Checks what the UI queries report about a scene: the visible texts with their tags stripped, and
 * the buttons with caption, enabled state and screen rectangle. Each test builds a small tree on
 * the fixture's canvas and queries it without running a frame.
 */
#include "platform/ui/ui_query.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas_group.h"
#include "platform/ui/clickable.h"
#include "platform/ui/rect_clip.h"
#include "ui_fixture.h"

namespace dg {
namespace {

// The least a node needs to be listed as a button: a behaviour that is also Clickable, with a
// switch for its enabled state.
class Button : public Behaviour, public Clickable {
  public:
    bool on = true;
    bool clickableEnabled() const override { return on; }
};

class UIQueryTest : public testing::UIFixture {};

TEST_F(UIQueryTest, ListsTheTextsAPlayerSeesWithoutTags) {
    UI::CreateLabel(root(), "Title", "<size=170%>Well done</size>\nChallenges await!", 40);
    Image* hidden = Box(root(), "Hidden", {0, 0}, {100, 100});
    UI::CreateLabel(hidden->node(), "Text", "not shown", 40);
    hidden->node().SetActive(false);
    Image* faded = Box(root(), "Faded", {0, 0}, {100, 100});
    faded->node().AddBehaviour<CanvasGroup>()->alpha = 0;
    UI::CreateLabel(faded->node(), "Text", "faded out", 40);
    Image* view = Box(root(), "View", {0, 0}, {200, 200});
    view->node().AddBehaviour<RectClip>();
    // The clipping view spans -100 to 100 and this box 950 to 1050 vertically, so its label lies
    // wholly outside.
    Image* away = Box(view->node(), "Away", {0, 1000}, {100, 100});
    UI::CreateLabel(away->node(), "Text", "scrolled away", 40);
    UI::CreateLabel(root(), "Empty", "", 40);

    auto texts = UI::CollectVisibleTexts(*scene);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Well done\nChallenges await!");
    // The rectangle is that of the label, which fills the canvas here, not the tight bounds of its
    // letters.
    EXPECT_EQ(texts[0].screenRect, (Rect{0, 0, 1080, 1920}));
}

TEST_F(UIQueryTest, ListsButtonsWithTheirCaptions) {
    Image* play = Box(root(), "Play", {0, 300}, {300, 100});
    play->node().AddBehaviour<Button>();
    UI::CreateLabel(play->node(), "Caption", "<b>Play</b>", 40);
    Image* back = Box(root(), "Back", {0, -300}, {300, 100});
    back->node().AddBehaviour<Button>()->on = false;
    UI::CreateLabel(back->node(), "Caption", "Back", 40);

    auto buttons = UI::CollectVisibleButtons(*scene);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].caption, "Play");
    EXPECT_TRUE(buttons[0].enabled);
    // The canvas centre is (540, 960), so the button's centre is (540, 1260); taking off half its
    // size, 150 and 50, gives the corner (390, 1210).
    EXPECT_EQ(buttons[0].screenRect, (Rect{390, 1210, 300, 100}));
    EXPECT_EQ(buttons[1].caption, "Back");
    EXPECT_FALSE(buttons[1].enabled);
}

}  // namespace
}  // namespace dg
