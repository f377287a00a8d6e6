// The naming screen's layout, built in code: a white card in the middle of
// the screen over the menu's sea, holding the name field with its counter
// and the submit button. Interface units follow the UI root (at least 720
// wide and 1280 tall), so the card fits a phone and a landscape window alike.
#include "online/submit_ui.h"
#include "platform/node.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/widget_style.h"

namespace dg {

namespace {
constexpr Vec2 CARD_SIZE{640, 560};
constexpr Vec2 FIELD_SIZE{560, 104};
constexpr Color FIELD = Color::Hex(0xEEF1F7);
constexpr Color FIELD_RIM = Color::Hex(0xB9C0D4);
constexpr Color VEIL = Color::Hex(0x1B2340, 0.35f);

// Builds one label under `parent`. It is no raycast target, so text lying over the name field does
// not take the presses meant for it.
Label* Text(Node& parent, const std::string& name, const std::string& text, Vec2 anchor,
            Vec2 position, Vec2 size, float fontSize, bool bold, Color color, Alignment alignment) {
    RectTransform* rt = UI::CreateRect(parent, name, anchor, position, size);
    auto* label = rt->node().AddBehaviour<Label>(text, fontSize, bold);
    label->alignment = alignment;
    label->color = color;
    label->raycastTarget = false;
    return label;
}
}  // namespace

Template SubmitUI::Template_() {
    return Template{
        "SubmitUI", [](Node& root) {
            root.AddBehaviour<RectTransform>()->Stretch();
            // The pointers of this behaviour are filled in below. Wire runs once and skips null
            // ones, so the field and the button must both be set before OnStart or SetName is
            // called, or they would stay unconnected.
            auto* ui = root.AddBehaviour<SubmitUI>();
            // A soft veil over the sea: it also keeps presses off the world.
            RectTransform* veil = UI::CreateStretched(root, "Veil");
            veil->node().AddBehaviour<Image>("", VEIL);

            Image* card =
                UI::CreateImage(root, "Card", "panel_round", Style::PAPER, {0, 40}, CARD_SIZE);
            card->type = ImageType::Sliced;
            Node& c = card->node();
            // Anchored to the card's top edge, so negative offsets go down. The title's width of
            // 580 leaves 30 on either side of the 640 card.
            Text(c, "Title", "Name your course", {0.5f, 1}, {0, -70}, {580, 80}, 52, true,
                 Style::INK, Alignment::MiddleCenter);
            Text(c, "Note", "Other players will see this name", {0.5f, 1}, {0, -132}, {580, 50}, 30,
                 false, Style::INK_SOFT, Alignment::MiddleCenter);

            // The field: a light rounded well with a rim.
            RectTransform* rim =
                UI::CreateRect(c, "NameField", {0.5f, 0.5f}, {0, 26}, FIELD_SIZE + Vec2{6, 6});
            // The rim is 566 by 110 and the well lies 3 inside it, which leaves the 560 by 104 of
            // FIELD_SIZE. The radii differ by the same 3 (24 and 21), so the rim keeps an even
            // width round the corners.
            auto* rimShape = rim->node().AddBehaviour<RoundRectGraphic>();
            rimShape->radius = 24;
            rimShape->color = FIELD_RIM;
            RectTransform* well = UI::CreateStretched(rim->node(), "Well", 3);
            auto* wellShape = well->node().AddBehaviour<RoundRectGraphic>();
            wellShape->radius = 21;
            wellShape->color = FIELD;
            // Presses go through the well to the rim, whose node carries the InputField.
            wellShape->raycastTarget = false;
            ui->nameField = rim->node().AddBehaviour<InputField>();
            ui->nameField->characterLimit = MAX_NAME;
            ui->nameField->caretColor = Style::INK;
            // The text is 560 - 44 = 516 wide, which leaves 22 free at each end of the field.
            Label* value =
                Text(rim->node(), "Text", "", {0.5f, 0.5f}, {0, 0}, FIELD_SIZE - Vec2{44, 0}, 42,
                     true, Style::INK, Alignment::MiddleLeft);
            value->wrap = false;
            // Typed markup shows as plain characters, so the player sees the name exactly as
            // entered.
            value->richText = false;
            // Has the same place, size and font size as the typed text, so the first letter
            // appears where the placeholder stood.
            Label* placeholder =
                Text(rim->node(), "Placeholder", "Course name", {0.5f, 0.5f}, {0, 0},
                     FIELD_SIZE - Vec2{44, 0}, 42, false, Style::INK_SOFT, Alignment::MiddleLeft);
            placeholder->wrap = false;
            ui->nameField->textLabel = Ref<Label>(value);
            ui->nameField->placeholder = Ref<Label>(placeholder);

            // The counter and the hint share one row under the field. Measured from their centres,
            // the hint spans -280 to 80 and the counter 80 to 280, together the field's width of
            // 560, so widening one makes it overlap the other.
            ui->counterText = Text(c, "Counter", CounterText(0), {0.5f, 0.5f}, {180, -52},
                                   {200, 44}, 28, true, Style::INK_SOFT, Alignment::MiddleRight);
            // Digits of equal width keep the counter from shifting as the number changes.
            ui->counterText->tabularFigures = true;
            ui->counterText->wrap = false;
            // Refresh shows this only while the trimmed name is empty, and so hides it as soon as
            // the button is enabled.
            ui->hintText = Text(c, "Hint", "Type a name to submit", {0.5f, 0.5f}, {-100, -52},
                                {360, 44}, 28, false, Style::INK_SOFT, Alignment::MiddleLeft);
            ui->hintText->wrap = false;

            ButtonStyle style;
            style.size = {440, 120};
            style.caption = "Submit";
            style.fontSize = 50;
            style.icon = "tool_submit";
            style.iconSize = 60;
            // Only the starting colour: Refresh repaints the button on every change of the name,
            // and greys it while there is none.
            style.color = Style::ACCENT;
            // Anchored to the card's bottom edge with its centre 100 above it, so at a height of
            // 120 it spans 40 to 160. No click handler is added here; Wire connects it to Submit.
            ui->submitButton = CreatePressButton(c, "SubmitButton", {0.5f, 0}, {0, 100}, style);
        }};
}

}  // namespace dg
