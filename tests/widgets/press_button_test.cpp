/*
 * Checks a press button from pointer to result: when a press counts as a click, how the face,
 * label, shadow and ripple react, and which sound is played. Buttons are built by one helper whose
 * listener adds to a shared counter. Most tests then press, move and release at the button's
 * centre and let time pass before measuring. The disabled and latched states are tested for both
 * clicks and movement, as they must block the one and govern the other.
 */
#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_rect.h"
#include "presentation/button_builder.h"
#include "presentation/button_effect.h"
#include "presentation/press_button.h"
#include "ui_fixture.h"

namespace dg {
namespace {

class PressButtonTest : public testing::UIFixture {
  protected:
    // Buttons made by one test all add to the same counter, so with two of them the count does not
    // tell which was clicked.
    PressButton* Make(Node& parent, Vec2 position = {}) {
        ButtonStyle style;
        style.caption = "Go";
        PressButton* b = CreatePressButton(parent, "Button", {0.5f, 0.5f}, position, style);
        b->onClick.Add([this] { ++clicks; });
        Frame();
        return b;
    }
    int clicks = 0;
};

TEST_F(PressButtonTest, ClickRules) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and must
        // work on the button passed in.
        void (*prepare)(PressButton&);
        // Moves after the press, in pixels from the button's centre; the
        // release happens at the last one.
        std::vector<Vec2> moves;
        int clicks;
    };
    // Leaving the button cancels the press for good: sliding 400 pixels away and back to the
    // centre gives no click, while a wobble of {3, 2} still gives one.
    const Case cases[] = {
        {"press and release", [](PressButton&) {}, {}, 1},
        {"release after a small wobble", [](PressButton&) {}, {{3, 2}}, 1},
        {"slide off and release outside", [](PressButton&) {}, {{0, 400}}, 0},
        {"slide off and come back", [](PressButton&) {}, {{0, 400}, {0, 0}}, 0},
        {"disabled", [](PressButton& b) { b.Disable(); }, {}, 0},
        {"latched", [](PressButton& b) { b.ShowAsPressed(Color::Hex(0xFFC93C)); }, {}, 0},
        {"enabled again",
         [](PressButton& b) {
             b.Disable();
             b.Enable();
         },
         {},
         1},
        {"no listener", [](PressButton& b) { b.RemoveAllListener(); }, {}, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        PressButton* b = Make(canvas->node());
        c.prepare(*b);
        Vec2 center = CenterOf(b->node());
        Press(center);
        // Offsets are taken from the centre and not from the previous move, so {0, 0} means back
        // on the button. An empty list releases where the press was made.
        for (Vec2 m : c.moves) MoveTo(center + m);
        Release();
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // The next case puts its button in the same place, so this one has to go first.
        b->node().Destroy();
        Frame();
    }
}

TEST_F(PressButtonTest, DragAcrossAButtonInAListScrollsTheList) {
    UI::ScrollView view = UI::CreateScrollView(canvas->node(), "List");
    // The content's top edge is 1500 units above its centre, and the button at 1200 is therefore
    // 300 below that edge.
    view.content->sizeDelta = {0, 3000};
    // 300 units below the top of the list (the button hangs from the content's centre).
    PressButton* b = Make(view.content->node(), {0, 1200});
    Frame();
    Vec2 start = CenterOf(b->node());
    float before = view.content->anchoredPosition.y;
    Press(start);
    MoveTo(start);
    ASSERT_GT(b->CurrentOffset(), 0);  // the press reached the button
    // Ten steps of 20 carry the pointer 200 pixels in all. The list must follow by more than 100
    // units, and the button must give up its click.
    for (int i = 1; i <= 10; ++i) MoveTo(start + Vec2{0, 20.0f * i});
    Release();
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(view.content->anchoredPosition.y, before + 100);
}

TEST_F(PressButtonTest, PressSinksTheFaceAndReleaseRaisesIt) {
    PressButton* b = Make(canvas->node());
    const float up = b->topRect->anchoredPosition.y;
    // The distance the face travels when fully pressed. It depends on the button's own factor, so
    // it is computed and not written as a number.
    const float depth = PressButton::OFFSET * b->depthFactor;
    Press(CenterOf(b->node()));
    Run(0.15);
    EXPECT_FLOAT_EQ(b->topRect->anchoredPosition.y, up - depth);
    Release();
    Run(0.15);
    EXPECT_FLOAT_EQ(b->topRect->anchoredPosition.y, up);
}

TEST_F(PressButtonTest, DisabledButtonDoesNotMoveAndLatchedStaysDown) {
    PressButton* disabled = Make(canvas->node(), {0, 300});
    disabled->Disable();
    const float up = disabled->topRect->anchoredPosition.y;
    Press(CenterOf(disabled->node()));
    Run(0.2);
    EXPECT_FLOAT_EQ(disabled->topRect->anchoredPosition.y, up);
    Release();

    PressButton* latched = Make(canvas->node(), {0, -300});
    latched->ShowAsPressed(Color::Hex(0x8BD3FF));
    Run(0.2);
    const float down = latched->topRect->anchoredPosition.y;
    // The height measured on the other button serves here too: topRect is placed relative to its
    // own button, so where the button stands makes no difference.
    EXPECT_FLOAT_EQ(down, up - PressButton::OFFSET * latched->depthFactor);
    Click(CenterOf(latched->node()));
    Run(0.2);
    EXPECT_FLOAT_EQ(latched->topRect->anchoredPosition.y, down);
    EXPECT_EQ(clicks, 0);
    // Undoes both halves of ShowAsPressed: the face rises again and its tint returns to the
    // default colour.
    latched->ShowAsFree();
    Run(0.2);
    EXPECT_FLOAT_EQ(latched->topRect->anchoredPosition.y, up);
    EXPECT_EQ(latched->topGraphic->color, Color{});
}

TEST_F(PressButtonTest, ColoursTintTheShadowToo) {
    PressButton* b = Make(canvas->node());
    b->SetColor(Color{1, 0.5f, 0, 1});
    EXPECT_EQ(b->topGraphic->color, (Color{1, 0.5f, 0, 1}));
    // The shadow takes 0.6 of each colour channel and keeps the alpha: 1 becomes 0.6, 0.5 becomes
    // 0.3, and 0 stays 0.
    EXPECT_EQ(b->shadowGraphic->color, (Color{0.6f, 0.3f, 0, 1}));
}

TEST_F(PressButtonTest, ClickPlaysItsOwnSoundOrTheDefaultOne) {
    PressButton* plain = Make(canvas->node(), {0, 300});
    PressButton* back = Make(canvas->node(), {0, -300});
    back->clip = "back_button";
    Click(CenterOf(plain->node()));
    EXPECT_EQ(sound->lastClip()->name, "button");
    Click(CenterOf(back->node()));
    EXPECT_EQ(sound->lastClip()->name, "back_button");
    EXPECT_EQ(sound->playCount(), 2);
}

TEST_F(PressButtonTest, LabelLengthensWithThePress) {
    PressButton* b = Make(canvas->node());
    auto* rt = b->text->node().GetBehaviour<RectTransform>();
    const float h = rt->sizeDelta.y;
    // Sets the fully pressed state directly, so no pointer or waiting is needed. The label must
    // grow by the same distance the face sinks.
    b->Set(1);
    EXPECT_FLOAT_EQ(rt->sizeDelta.y, h + PressButton::OFFSET * b->depthFactor);
}

TEST_F(PressButtonTest, RippleSpreadsFadesAndGoes) {
    PressButton* b = Make(canvas->node());
    Press(CenterOf(b->node()));
    auto* ripple = scene->FindFirst<ButtonEffect>();
    ASSERT_NE(ripple, nullptr);
    // The ripple hangs under the moving face, so it sinks and rises together with it.
    EXPECT_TRUE(ripple->node().IsDescendantOf(&b->topRect->node()));
    Run(0.2);
    EXPECT_NEAR(ripple->node().localScale.x, 4, 0.3f);
    EXPECT_NEAR(ripple->image->color.a, 0.075f, 0.01f);
    Release();
    Run(0.3);
    // Searches the scene again, since the earlier pointer may no longer be used once the ripple
    // has been destroyed.
    EXPECT_EQ(scene->FindFirst<ButtonEffect>(), nullptr);
}

}  // namespace
}  // namespace dg
