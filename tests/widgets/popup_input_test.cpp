/*
 * Sends keys, pad buttons, clicks and typing through whole frames and checks whether they land on
 * an open popup or on the menu page beneath it. The fixture rests on the online page, so a page
 * that has slid away means the input got through, while two counters raised by the popup's actions
 * tell which button ran. A table pairs no popup, a notice or a question with one input and
 * compares page, counters and the popup's fate. Separate tests cover a popup opened by the back
 * key itself and a text field that had focus when the popup came up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/input.h"
#include "platform/node.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/popup_ui.h"
#include "presentation/press_button.h"
#include "services/android_back_mapper.h"
#include "shell/main_menu_screen.h"
#include "shell/main_menu_ui.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

// The main menu on its online page, where both the back key and the back
// button would slide it to the main page: whatever reaches the page shows.
class PopupInputTest : public testing::GameFixture {
  protected:
    // The game has to start first: menu() casts the current screen, which is the main menu only
    // from then on.
    PopupInputTest() {
        StartGame();
        Input::SetMousePresent(true);
        menu()->ToOnline(false);
        Frame();
    }

    // Null on any other screen, and ui() dereferences it unchecked, so these helpers are for use
    // while the main menu is current.
    MainMenuScreen* menu() const { return dynamic_cast<MainMenuScreen*>(current()); }
    MainMenuUI* ui() const { return menu()->ui(); }
    // An exact comparison: a page still sliding counts as away, so tests let half a second pass
    // before asking.
    bool onOnlinePage() const { return ui()->onlineRect->anchoredPosition.x == 0; }

    // A notice has only the right button, so closing one "as its button would" shows up in
    // rightActions. The actions do nothing but count, which leaves the page's position to the
    // input alone.
    PopupUI* Show(bool question) {
        PopupModel model;
        model.titleText = question ? "Delete?" : "Saved";
        model.hasLeftButton = question;
        model.leftButtonText = "No";
        model.rightButtonText = question ? "Yes" : "Ok";
        model.leftButtonAction = [this] { ++leftActions; };
        model.rightButtonAction = [this] { ++rightActions; };
        return PopupUI::Show(model);
    }

    // Press and release each get their own frame, so calling this twice makes two separate presses
    // rather than one held key.
    void BackKey() {
        Input::SetKey(Key::Escape, true);
        Frame();
        Input::SetKey(Key::Escape, false);
        Frame();
    }
    // The pad stays connected between the cases of one test, so it is added only when none is
    // there yet.
    void PadPress(PadButton b) {
        if (!Input::gamepadConnected()) Input::AddGamepad();
        Input::SetPadButton(b, true);
        Frame();
        Input::SetPadButton(b, false);
        Frame();
    }
    // The pointer gets a frame at its new place before the button goes down, and press and release
    // happen at the same point. The rectangle is read once at the start, so the target should be
    // at rest by then.
    void ClickAt(const RectTransform& rt) {
        Input::SetMousePosition(rt.screenRect().center());
        Frame();
        Input::SetMouseButton(0, true);
        Frame();
        Input::SetMouseButton(0, false);
        Frame();
    }
    // Aims at where the button lies on screen, whether or not a popup covers it.
    void ClickBackButtonBehind() {
        ClickAt(*ui()->backButton->node().GetBehaviour<RectTransform>());
    }

    int leftActions = 0, rightActions = 0;
};

enum class Kind { None, Notice, Question };
// NoPopup is kept apart from Gone, so a case that never showed a popup is not taken for one whose
// popup closed.
enum class After { NoPopup, Open, Gone };

TEST_F(PopupInputTest, AnOpenPopupShieldsThePageBehindIt) {
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(PopupUI*)> input;
        bool pageMoved;  // the page behind slid to the main page
        After popup;
        int left, right;  // the popup's actions that ran
    };
    auto popupButton = [](PopupUI* p, bool left) -> RectTransform& {
        return *(left ? p->leftButton : p->rightButton)->node().GetBehaviour<RectTransform>();
    };
    const Case cases[] = {
        {"no popup: the back key reaches the page", Kind::None, [this](PopupUI*) { BackKey(); },
         true, After::NoPopup, 0, 0},
        {"no popup: the back button reaches the page", Kind::None,
         [this](PopupUI*) { ClickBackButtonBehind(); }, true, After::NoPopup, 0, 0},
        {"notice: the back key closes it as its button would", Kind::Notice,
         [this](PopupUI*) { BackKey(); }, false, After::Gone, 0, 1},
        {"notice: the back key twice while it slides out", Kind::Notice,
         [this](PopupUI*) {
             // The second press comes while the popup is already leaving. One right action and an
             // unmoved page mean that it neither repeats the answer nor falls through to the menu.
             BackKey();
             BackKey();
         },
         false, After::Gone, 0, 1},
        {"notice: a click on the back button behind", Kind::Notice,
         [this](PopupUI*) { ClickBackButtonBehind(); }, false, After::Open, 0, 0},
        {"notice: its own button", Kind::Notice,
         [&, this](PopupUI* p) { ClickAt(popupButton(p, false)); }, false, After::Gone, 0, 1},
        {"question: the back key is swallowed", Kind::Question, [this](PopupUI*) { BackKey(); },
         false, After::Open, 0, 0},
        {"question: a click on the back button behind", Kind::Question,
         [this](PopupUI*) { ClickBackButtonBehind(); }, false, After::Open, 0, 0},
        {"question: its left button", Kind::Question,
         [&, this](PopupUI* p) { ClickAt(popupButton(p, true)); }, false, After::Gone, 1, 0},
        {"no popup: the controller's B reaches the page", Kind::None,
         [this](PopupUI*) { PadPress(PadButton::B); }, true, After::NoPopup, 0, 0},
        {"no popup: Start is no back key", Kind::None,
         [this](PopupUI*) { PadPress(PadButton::Start); }, false, After::NoPopup, 0, 0},
        {"notice: B closes it as its button would", Kind::Notice,
         [this](PopupUI*) { PadPress(PadButton::B); }, false, After::Gone, 0, 1},
        {"question: B is swallowed", Kind::Question, [this](PopupUI*) { PadPress(PadButton::B); },
         false, After::Open, 0, 0},
        {"question: answered, then the back key reaches the page again", Kind::Question,
         [&, this](PopupUI* p) {
             // Answers with the right button, gives the popup half a second to leave, then presses
             // back: right becomes 1 from the click and the page moves from the key.
             ClickAt(popupButton(p, false));
             Run(0.5);
             BackKey();
         },
         true, After::Gone, 0, 1},
    };
    for (const Case& c : cases) {
        // An earlier case may have slid the page away; without this the next one would start with
        // onOnlinePage() already false.
        menu()->ToOnline(false);
        leftActions = rightActions = 0;
        PopupUI* popup = c.kind == Kind::None ? nullptr : Show(c.kind == Kind::Question);
        // Input may destroy the popup, after which the raw pointer must not be used. The Ref gives
        // null then, and that is how a closed popup is recognised below.
        Ref<PopupUI> ref(popup);
        Run(0.5);  // risen
        c.input(popup);
        Run(0.5);  // a page slide or a popup's exit is over
        EXPECT_EQ(!onOnlinePage(), c.pageMoved) << c.name;
        EXPECT_EQ(leftActions, c.left) << c.name;
        EXPECT_EQ(rightActions, c.right) << c.name;
        // The kind is tested first because the Ref is null both when no popup was shown and when
        // one has gone.
        After after = c.kind == Kind::None ? After::NoPopup : ref.get() ? After::Open : After::Gone;
        EXPECT_EQ(after, c.popup) << c.name;
        // A popup that counts as open must not be on its way out either. It is then removed by
        // hand, or it would go on shielding the page in the next case.
        if (PopupUI* p = ref.get()) {
            EXPECT_FALSE(p->dead()) << c.name;
            p->node().Destroy();
        }
        Frame();
    }
}

// The mapped action shows the notice in answer to the very press that could also close it. An
// untouched counter and a popup that is not dead show that one press does only one of the two.
TEST_F(PopupInputTest, ABackKeyThatOpensANoticeLeavesItOpen) {
    AndroidBackMapper::Map(ui(), [this] { Show(false); });
    BackKey();
    Run(0.5);
    PopupUI* popup = scene->FindFirst<PopupUI>();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->dead());
    EXPECT_EQ(rightActions, 0);
    EXPECT_TRUE(onOnlinePage());
}

TEST_F(PopupInputTest, TypingStopsReachingAFieldBehindThePopup) {
    RectTransform* box =
        UI::CreateRect(ui()->onlineRect->node(), "Name", {0.5f, 0.5f}, {}, {400, 80});
    auto* field = box->node().AddBehaviour<InputField>();
    Frame();
    field->ActivateInputField();
    Input::AddText("ab");
    Frame();
    // Proves that the field really had the focus; otherwise the unchanged text at the end would
    // say nothing about the popup.
    ASSERT_EQ(field->text(), "ab");  // focused, it takes the typing

    Show(true);
    Frame();
    Input::AddText("cd");
    Frame();
    Input::SetKey(Key::Backspace, true);
    Frame();
    Input::SetKey(Key::Backspace, false);
    Frame();
    // Tells the leaks apart: "abcd" would mean that only the typing got through, "a" only the
    // Backspace, and "abc" both.
    EXPECT_EQ(field->text(), "ab");
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
}  // namespace dg
