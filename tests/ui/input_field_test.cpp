/*
 * Drives a text field through simulated input and checks its text, focus, events and caret. The
 * fixture builds a field with a text label and a hint, records what the field reports, and offers
 * helpers that queue input and then run frames so the field can handle it. Typing reaches the
 * field only while it has focus, so a test first clicks it or calls ActivateInputField.
 */
#include "platform/ui/input_field.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace dg {
namespace {

class InputFieldTest : public testing::UIFixture {
  protected:
    InputFieldTest() {
        Image* face = Box(root(), "Field", {0, 0}, {600, 100});
        field = face->node().AddBehaviour<InputField>();
        text = UI::CreateLabel(face->node(), "Text", "", 40);
        // The label lies on top of the field's face. Taking it out of raycasts lets a press go
        // through to the field beneath.
        text->raycastTarget = false;
        hint = UI::CreateLabel(face->node(), "Hint", "Your name", 40);
        field->textLabel = Ref<Label>(text);
        field->placeholder = Ref<Label>(hint);
        field->onValueChanged.ConnectForever([this](const std::string& s) { values.push_back(s); });
        field->onSubmit.ConnectForever([this](const std::string& s) { submitted.push_back(s); });
        // One frame with everything connected, so the tests start from a field that has already
        // updated once.
        Frame();
    }
    void Type(const std::string& s) {
        Input::AddText(s);
        Frame();
    }
    // A press needs a frame with the key down and another with it up, or a second press of the
    // same key would look like one long hold. The parameter is written dg::Key because this method
    // hides the type's plain name; Key::Backspace still works, since a lookup before :: skips
    // functions.
    void Key(dg::Key k) {
        Input::SetKey(k, true);
        Frame();
        Input::SetKey(k, false);
        Frame();
    }

    InputField* field = nullptr;
    Label* text = nullptr;
    Label* hint = nullptr;
    std::vector<std::string> values, submitted;
    const Vec2 centre{540, 960};
};

TEST_F(InputFieldTest, TypingNeedsFocusWhichAClickGives) {
    Type("ignored");
    EXPECT_EQ(field->text(), "");
    Press(centre);
    Release();
    EXPECT_TRUE(field->isFocused());
    Type("Ad");
    Type("a");
    EXPECT_EQ(field->text(), "Ada");
    EXPECT_EQ(text->text, "Ada");
    EXPECT_FALSE(hint->node().activeSelf());
    // One report for each frame that changed the text, not one for each letter. The text typed
    // before the click left no entry.
    EXPECT_EQ(values, (std::vector<std::string>{"Ad", "Ada"}));
}

TEST_F(InputFieldTest, BackspaceDeletesWholeCharactersAndReturnSubmits) {
    field->ActivateInputField();
    // The last letter takes two bytes in UTF-8. Removing a single byte would leave a broken
    // sequence instead of "Zo".
    Type("Zoë");
    Key(Key::Backspace);
    EXPECT_EQ(field->text(), "Zo");
    // Handled in order: "Zoe", then "Zo", then "Z", then "Zo!".
    Type("e\b\bo!");  // backspaces typed as text work too
    EXPECT_EQ(field->text(), "Zo!");
    Key(Key::Return);
    EXPECT_EQ(submitted, (std::vector<std::string>{"Zo!"}));
    EXPECT_FALSE(field->isFocused());
    // One more backspace than the text has characters, so a field that still listened would end up
    // empty.
    Key(Key::Backspace);
    Key(Key::Backspace);
    Key(Key::Backspace);
    Key(Key::Backspace);
    EXPECT_EQ(field->text(), "Zo!");  // no longer focused
}

TEST_F(InputFieldTest, TheCharacterLimitCutsTypingAndSetText) {
    field->characterLimit = 4;
    field->ActivateInputField();
    Type("abcdef");
    EXPECT_EQ(field->text(), "abcd");
    // The limit holds for text set from code as well: six characters are cut to the first four.
    field->SetText("xyzzy1");
    EXPECT_EQ(field->text(), "xyzz");
}

TEST_F(InputFieldTest, ControlCharactersAndTagsAreNotStyled) {
    field->ActivateInputField();
    // The tab is dropped but the angle brackets stay. With rich text off on the label, the tag is
    // shown as typed instead of turning the text bold.
    Type("<b>\t");
    EXPECT_EQ(field->text(), "<b>");
    EXPECT_FALSE(text->richText);
    EXPECT_EQ(text->plainText(), "<b>");
}

TEST_F(InputFieldTest, APressElsewhereEndsTheEdit) {
    std::vector<std::string> ended;
    field->onEndEdit.ConnectForever([&](const std::string& s) { ended.push_back(s); });
    field->ActivateInputField();
    Type("x");
    Box(root(), "Other", {0, 500}, {100, 100});
    // This point is the middle of the other box, 500 above the field's centre and well outside the
    // field's own height of 100.
    Press(centre + Vec2{0, 500});
    Release();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"x"}));
}

TEST_F(InputFieldTest, TheCaretBlinksAtTheEndOfTheText) {
    field->ActivateInputField();
    Type("abc");
    Node* caret = text->node().FindChild("Caret");
    ASSERT_NE(caret, nullptr);
    bool seenOn = false, seenOff = false;
    // Long enough to catch the caret both shown and hidden. Each frame also checks that the node's
    // state agrees with what the field reports.
    for (int i = 0; i < 90; ++i) {
        Frame();
        (caret->activeSelf() ? seenOn : seenOff) = true;
        EXPECT_EQ(caret->activeSelf(), field->caretVisible());
    }
    EXPECT_TRUE(seenOn && seenOff);
    // Layout has to be current before the caret's node is compared with the position computed by
    // the label.
    canvas->UpdateLayout();
    EXPECT_NEAR(caret->localPosition.x, text->caretPosition().x, 1e-3f);
    // The field is 600 wide, so its left edge lies at -300 measured from the centre. The caret
    // must be more than 40 units past it.
    EXPECT_GT(text->caretPosition().x, -300 + 40);  // after three letters
    field->DeactivateInputField();
    Frame();
    EXPECT_FALSE(caret->activeSelf());
}

}  // namespace
}  // namespace dg
