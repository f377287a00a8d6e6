// The naming panel: a trimmed, non-blank name of at most 32 characters, with
// its counter, submitted once.
#include "online/submit_ui.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_builder.h"
#include "presentation/press_button.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

// The count is taken on the trimmed text, so outer whitespace costs nothing while the inner space
// of "Two words" is one of its 9 characters.
TEST(SubmitUINames, TrimAndCount) {
    struct Case {
        const char* text;
        const char* trimmed;
        int characters;
    };
    const Case cases[] = {
        {"Loop", "Loop", 4},
        {"  Loop \t", "Loop", 4},
        {"\n\r Two words \n", "Two words", 9},
        {"   ", "", 0},
        {"", "", 0},
        {"Zoë's ride", "Zoë's ride", 10},  // ë is two bytes, one character
        {"日本", "日本", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SubmitUI::Trim(c.text), c.trimmed);
        EXPECT_EQ(SubmitUI::CharacterCount(SubmitUI::Trim(c.text)), c.characters);
    }
    EXPECT_EQ(SubmitUI::CounterText(12), "12 / 32");
}

// Builds the panel on a bare canvas and counts onSubmit calls, so a test can tell a refused submit
// (0) from a repeated one (2 or more).
class SubmitUITest : public testing::SceneFixture {
  protected:
    SubmitUITest() {
        Canvas* canvas = UI::CreateCanvas(*scene, nullptr, {720, 1280});
        Node* n = scene->Instantiate(SubmitUI::Template_(), &canvas->node());
        ui = n->GetBehaviour<SubmitUI>();
        ui->onSubmit = [this] { ++submits; };
        Frame();
    }
    // Runs a frame after setting the text, so that the counter, hint and button are looked at
    // after the panel has had its turn.
    void Type(const std::string& text) {
        ui->nameField->SetText(text);
        Frame();
    }
    SubmitUI* ui = nullptr;
    int submits = 0;
};

TEST_F(SubmitUITest, ABlankNameCannotBeSubmitted) {
    ASSERT_NE(ui->nameField, nullptr);
    ASSERT_NE(ui->submitButton, nullptr);
    EXPECT_FALSE(ui->submitButton->isEnabled());
    EXPECT_EQ(ui->counterText->text, "0 / 32");
    Type("    ");
    EXPECT_FALSE(ui->CanSubmit());
    EXPECT_FALSE(ui->submitButton->isEnabled());
    EXPECT_TRUE(ui->hintText->node().activeSelf());
    // The click event is fired by hand although the button is disabled: the panel itself has to
    // refuse a blank name.
    ui->submitButton->onClick.Invoke();
    EXPECT_EQ(submits, 0);
}

TEST_F(SubmitUITest, TheCounterFollowsTheTrimmedNameAndSubmitGoesOnce) {
    Type("  Sandy loops ");
    EXPECT_EQ(ui->Name(), "Sandy loops");
    EXPECT_EQ(ui->counterText->text, "11 / 32");
    EXPECT_TRUE(ui->submitButton->isEnabled());
    EXPECT_FALSE(ui->hintText->node().activeSelf());
    // Two clicks and the field's own submit event are three ways into the same action, and
    // together they may call onSubmit once.
    ui->submitButton->onClick.Invoke();
    ui->submitButton->onClick.Invoke();
    ui->nameField->onSubmit.Emit(ui->nameField->text());
    EXPECT_EQ(submits, 1);
}

TEST_F(SubmitUITest, NamesStopAtThirtyTwoCharacters) {
    Type(std::string(40, 'a'));
    EXPECT_EQ(ui->Name(), std::string(32, 'a'));
    EXPECT_EQ(ui->counterText->text, "32 / 32");
    // The limit counts characters, not bytes: 20 one-byte and 12 two-byte letters remain, 44 bytes
    // in all. A cut at 32 bytes would leave 26 characters. No frame runs here, so SetName has to
    // bring the counter up to date itself.
    ui->SetName(std::string(20, 'b') + "éééééééééééééééééééé");  // 40 characters, 60 bytes
    EXPECT_EQ(SubmitUI::CharacterCount(ui->Name()), 32);
    EXPECT_EQ(ui->counterText->text, "32 / 32");
}

TEST_F(SubmitUITest, SetNameFillsTheFieldWithTheCoursesName) {
    ui->SetName("My course");
    EXPECT_EQ(ui->nameField->text(), "My course");
    EXPECT_EQ(ui->counterText->text, "9 / 32");
    EXPECT_TRUE(ui->CanSubmit());
}

}  // namespace
}  // namespace dg
