/*
 * Builds the settings page as a template: a title, one pill per setting from the top down, and the
 * back button. Row makes a pill with its name, and Stepper or Choice puts the control near its
 * right end. The controls are kept in the fields of SettingsUI, through which the settings screen
 * attaches the presses and fills in the values, which start out blank here.
 */
#include "shell/settings_ui.h"

#include <string>

#include "platform/node.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/widget_style.h"

namespace dg {

namespace {
constexpr Color WHITE = Color::Hex(0xFFFFFF);
// Dark enough that white names read over sea and clouds alike.
constexpr Color ROW_PILL = Color::Hex(0x1B2340, 0.86f);
constexpr float ROW_WIDTH = 680;
constexpr float ROW_HEIGHT = 112;
// Rows are 112 high, so a step of 128 leaves a gap of 16 between them.
constexpr float ROW_STEP = 128;
constexpr float FIRST_ROW = -260;

// One row's pill with its name; returns the pill for the control.
Node& Row(Node& parent, const std::string& name, const std::string& text, int index) {
    // Rows hang from the middle of the parent's top edge, so y is negative: index 0 sits at -260,
    // index 6 at -1028.
    RectTransform* row = UI::CreateRect(parent, name, {0.5f, 1},
                                        {0, FIRST_ROW - ROW_STEP * static_cast<float>(index)},
                                        {ROW_WIDTH, ROW_HEIGHT});
    auto* pill = row->node().AddBehaviour<RoundRectGraphic>();
    // Half the height makes the ends full half circles.
    pill->radius = ROW_HEIGHT / 2;
    pill->color = ROW_PILL;
    // The x is the middle of the name's box: half its width of 340 plus a margin of 40 from the
    // pill's left end.
    RectTransform* nameRect =
        UI::CreateRect(row->node(), "Name", {0, 0.5f}, {40 + 170, 0}, {340, ROW_HEIGHT});
    Label* label = nameRect->node().AddBehaviour<Label>(text, 32, true);
    label->alignment = Alignment::MiddleLeft;
    label->wrap = false;
    label->color = WHITE;
    return row->node();
}

PressButton* Choice(Node& row, const std::string& name, Vec2 position, float width) {
    ButtonStyle style;
    style.size = {width, 80};
    // A placeholder: the real caption is written into the button's text later. Stepper does so
    // without a null test, so the button must come with a label.
    style.caption = " ";
    style.fontSize = 34;
    style.color = Style::PAPER;
    style.depthFactor = 2;
    return CreatePressButton(row, name, {1, 0.5f}, position, style);
}

// A volume: down, the percent, up.
PressButton* Stepper(Node& row, const std::string& name, Label*& value, PressButton*& up) {
    // Offsets count from the pill's right end. Down covers -300 to -220, the value -220 to -100
    // and up -100 to -20, so they meet without overlapping; a change to one width moves the
    // others.
    PressButton* down = Choice(row, name + "Down", {-260, 0}, 80);
    down->text->text = "-";
    up = Choice(row, name + "Up", {-60, 0}, 80);
    up->text->text = "+";
    RectTransform* rt = UI::CreateRect(row, name + "Value", {1, 0.5f}, {-160, 0}, {120, 80});
    value = rt->node().AddBehaviour<Label>("", 34, true);
    value->alignment = Alignment::MiddleCenter;
    // Digits of equal width keep the number from shifting as it changes.
    value->tabularFigures = true;
    value->wrap = false;
    value->color = WHITE;
    return down;
}
}  // namespace

Template SettingsUI::Template_() {
    return Template{
        "SettingsUI", [](Node& root) {
            root.AddBehaviour<RectTransform>()->Stretch();
            auto* ui = root.AddBehaviour<SettingsUI>();
            RectTransform* title = UI::CreateRect(root, "Title", {0.5f, 1}, {0, -130}, {600, 120});
            Label* heading = title->node().AddBehaviour<Label>("Settings", 76, true);
            heading->alignment = Alignment::MiddleCenter;
            heading->color = WHITE;
            heading->outlineColor = Color::Hex(0x1B2340);
            heading->outlineWidth = 5;

            int i = 0;
            // Each row takes its index from i++, so the order of these calls is the order on the
            // page, and a new row put between them moves the later ones down.
            ui->musicDown =
                Stepper(Row(root, "Music", "Music", i++), "Music", ui->musicValue, ui->musicUp);
            ui->soundDown =
                Stepper(Row(root, "Sound", "Sound", i++), "Sound", ui->soundValue, ui->soundUp);
            // A button 200 wide, centred here, ends 30 short of the pill's right end.
            const Vec2 at{-130, 0};
            ui->fullscreenButton =
                Choice(Row(root, "Fullscreen", "Fullscreen", i++), "Toggle", at, 200);
            ui->hintButton = Choice(Row(root, "Hint", "Steering hint", i++), "Toggle", at, 200);
            ui->frameTimeButton =
                Choice(Row(root, "FrameTime", "Frame time", i++), "Toggle", at, 200);
            ui->ghostsButton = Choice(Row(root, "Ghosts", "Ghosts", i++), "Toggle", at, 200);
            ui->focusPauseButton =
                Choice(Row(root, "FocusPause", "Pause on focus loss", i++), "Toggle", at, 200);

            ButtonStyle back;
            back.size = {116, 108};
            back.icon = "icon_back";
            back.iconSize = 64;
            back.color = Style::PAPER;
            back.clip = "back_button";
            ui->backButton = CreatePressButton(root, "BackButton", {0, 1}, {100, -100}, back);
        }};
}

}  // namespace dg
