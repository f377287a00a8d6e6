/*
 * Checks the popup by itself: its texts and buttons, the single answer it accepts, its movement in
 * and out, and its place above the transition overlay. Most tests show a popup whose actions just
 * count, invoke the button events directly and then let time pass. The last one takes the popup
 * raised by a panic and follows its button back to the main menu.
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

    // Runs one frame after showing, so callers get a popup that has begun its rise but is still
    // far from its resting place.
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
    // The first popup is still open here. Both are checked through the pointers returned to the
    // test, so a search cannot mix them up.
    PopupUI* two = ShowCounting(true);
    EXPECT_TRUE(two->leftButton->node().activeInHierarchy());
    EXPECT_EQ(two->leftButtonText->text, "No");
}

TEST_F(PopupTest, OneActionHoweverFastTheTaps) {
    PopupUI* popup = ShowCounting(true);
    // All three clicks come without a frame between them, so refusing the later ones cannot depend
    // on an update or on the popup being removed.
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
    // The resting height is 0, so after a single frame the popup is still more than 100 units
    // below it.
    EXPECT_LT(popup->popupRect->anchoredPosition.y, -100);
    Run(0.5);
    EXPECT_FLOAT_EQ(popup->popupRect->anchoredPosition.y, 0);
    EXPECT_FLOAT_EQ(popup->overlay->color.a, 0.5f);
    popup->rightButton->onClick.Invoke();
    Run(0.2);
    // At 0.2 s after the click the popup has moved down but still exists; at 0.6 s it must be
    // gone.
    ASSERT_NE(scene->FindFirst<PopupUI>(), nullptr);
    EXPECT_LT(popup->popupRect->anchoredPosition.y, -100);
    Run(0.4);
    EXPECT_EQ(scene->FindFirst<PopupUI>(), nullptr);
}

// A panic while a cover is running must not hide its own popup.
TEST_F(PopupTest, DrawsAboveTheTransitionOverlay) {
    PopupUI* popup = ShowCounting(false);
    Context::StartRoutine(OverlayUI::Cover());  // the overlay is created after the popup
    // Looks again on several frames, as the order has to hold while the cover runs and not just
    // when the overlay is created. A higher sibling index means drawn later, thus on top.
    for (int i = 0; i < 5; ++i) {
        Frame();
        ASSERT_NE(OverlayUI::instance, nullptr);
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
    // Read straight after the click, before any frame has run: the lock is taken at once. The 2.5
    // s that follow let the transition finish and release it.
    EXPECT_TRUE(ScreenManager::locked);  // the transition has begun
    Run(2.5);
    EXPECT_FALSE(ScreenManager::locked);
    EXPECT_EQ(current()->TypeName(), "MainMenuScreen");
}

}  // namespace
}  // namespace dg
