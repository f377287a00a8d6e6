/*
 * Checks the popup itself: its texts and buttons, the card's layout, its rise and exit, its place
 * above the transition overlay, and the panic popup's way back to the menu. Most tests show a
 * popup whose actions raise counters, invoke the buttons' click events directly and let game time
 * run to look at the popup in mid-motion or after it has gone. The timing checks depend on each
 * other's order, since a clicked popup lives on for a moment before it is destroyed.
 */
#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "presentation/popup_ui.h"
#include "presentation/press_button.h"
#include "screens/overlay_ui.h"
#include "services/context.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

class PopupTest : public testing::GameFixture {
  protected:
    PopupTest() { StartGame(); }

    // The model is a local that ends with this call, while the texts and actions are used
    // afterwards. The returned pointer is good only until the popup has left the scene.
    PopupUI* ShowCounting(bool twoButtons) {
        PopupModel model;
        model.titleText = "Delete";
        model.descriptionText = "Are you sure?";
        model.hasLeftButton = twoButtons;
        model.leftButtonText = "No";
        model.rightButtonText = "Yes";
        model.leftButtonAction = [this] { ++left; };
        model.rightButtonAction = [this] { ++right; };
        PopupUI* popup = PopupUI::Show(model);
        Frame();
        return popup;
    }
    int left = 0, right = 0;
};

TEST_F(PopupTest, CopiesTheTextsAndShowsTheLeftButtonOnlyWhenAsked) {
    PopupUI* one = ShowCounting(false);
    EXPECT_EQ(one->titleText->text, "Delete");
    EXPECT_EQ(one->descriptionText->text, "Are you sure?");
    EXPECT_EQ(one->rightButtonText->text, "Yes");
    EXPECT_FALSE(one->leftButton->node().activeInHierarchy());
    EXPECT_TRUE(one->rightButton->node().activeInHierarchy());
    // The first popup is still up here, so the two must keep their own button states.
    PopupUI* two = ShowCounting(true);
    EXPECT_TRUE(two->leftButton->node().activeInHierarchy());
    EXPECT_EQ(two->leftButtonText->text, "No");
}

// A card without a description (the pause card) leaves no empty band
// between its title and its buttons; one with a description keeps room.
TEST_F(PopupTest, ACardWithoutADescriptionClosesUpAroundItsTitle) {
    struct Case {
        const char* description;
        bool tall;
    };
    // The order matters: heights[0] is the card with a description and heights[1] the one without,
    // as the last comparison expects.
    const Case cases[] = {{"Are you sure?", true}, {"", false}};
    float heights[2] = {};
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        PopupModel model;
        model.titleText = "Paused";
        model.descriptionText = c.description;
        model.hasLeftButton = model.hasMiddleButton = true;
        PopupUI* popup = PopupUI::Show(model);
        Run(0.5);  // risen and laid out
        const Rect title = popup->titleText->node().GetBehaviour<RectTransform>()->screenRect();
        const Rect button = popup->rightButton->node().GetBehaviour<RectTransform>()->screenRect();
        const Rect panel =
            popup->titleText->node().parent()->GetBehaviour<RectTransform>()->screenRect();
        heights[i] = panel.height;
        EXPECT_EQ(popup->descriptionText->node().activeInHierarchy(), c.tall) << c.description;
        // Screen y grows upward: the title sits above the buttons, both inside.
        const float gap = title.y - (button.y + button.height);
        // The gap runs from the title's lower edge to the button's upper edge. With a title at y
        // 400 and a button at y 300 that is 60 high it is 40, which passes both this check and the
        // limit of 60 for the short card.
        EXPECT_GT(gap, 0) << c.description;
        if (!c.tall) {
            EXPECT_LT(gap, 60) << "no empty band";
        }
        EXPECT_LE(title.y + title.height, panel.y + panel.height);
        EXPECT_GE(button.y, panel.y);
        // Removed before the next round, so that only one card is up while its rectangles are
        // measured.
        popup->node().Destroy();
        Frame();
    }
    EXPECT_LT(heights[1], heights[0]);
}

// No frame passes between the three clicks, so the popup must refuse the later ones by its own
// state and not by having gone. The click after 0.2 seconds repeats this during the exit.
TEST_F(PopupTest, OneActionHoweverFastTheTaps) {
    PopupUI* popup = ShowCounting(true);
    popup->rightButton->onClick.Invoke();
    popup->leftButton->onClick.Invoke();
    popup->rightButton->onClick.Invoke();
    EXPECT_EQ(right, 1);  // at once, while the popup is still there
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(popup->dead());
    Run(0.2);
    popup->leftButton->onClick.Invoke();
    EXPECT_EQ(left, 0);
}

TEST_F(PopupTest, RisesOverHalfASecondAndLeavesAfterTheClick) {
    PopupUI* popup = ShowCounting(false);
    // One frame after showing, the card is still more than 100 units below its resting place at 0.
    EXPECT_LT(popup->popupRect->anchoredPosition.y, -100);
    Run(0.5);
    EXPECT_FLOAT_EQ(popup->popupRect->anchoredPosition.y, 0);
    EXPECT_FLOAT_EQ(popup->overlay->color.a, 0.5f);
    popup->rightButton->onClick.Invoke();
    Run(0.2);
    // At 0.2 seconds after the click the card is already far down but must still exist, which also
    // makes it valid to read popup on the next line. By 0.6 seconds in all it has to be gone.
    ASSERT_NE(scene->FindFirst<PopupUI>(), nullptr);
    EXPECT_LT(popup->popupRect->anchoredPosition.y, -100);
    Run(0.4);
    EXPECT_EQ(scene->FindFirst<PopupUI>(), nullptr);
}

// A panic while a cover is running must not hide its own popup.
TEST_F(PopupTest, DrawsAboveTheTransitionOverlay) {
    PopupUI* popup = ShowCounting(false);
    Context::StartRoutine(OverlayUI::Cover());  // the overlay is created after the popup
    for (int i = 0; i < 5; ++i) {
        Frame();
        ASSERT_NE(OverlayUI::instance, nullptr);
        // Later siblings draw on top. The order is checked after every frame because the cover's
        // routine runs on across them and the popup has to stay last throughout.
        EXPECT_GT(popup->node().siblingIndex(), OverlayUI::instance->node().siblingIndex());
    }
    Context::StartRoutine(OverlayUI::Cover());  // covering again puts the overlay last
    Frame();
    EXPECT_GT(popup->node().siblingIndex(), OverlayUI::instance->node().siblingIndex());
}

TEST_F(PopupTest, PanicPopupGoesBackToTheMainMenu) {
    Game::HandlePanic();
    Frame();
    auto* popup = scene->FindFirst<PopupUI>();
    ASSERT_NE(popup, nullptr);
    popup->rightButton->onClick.Invoke();
    // Read without a frame in between, so the click itself must have started the transition; the
    // 2.5 seconds that follow outlast it.
    EXPECT_TRUE(ScreenManager::locked);  // the transition has begun
    Run(2.5);
    EXPECT_FALSE(ScreenManager::locked);
    EXPECT_EQ(current()->TypeName(), "MainMenuScreen");
}

}  // namespace
}  // namespace dg
