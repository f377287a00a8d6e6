/*
 * Builds the closing card and runs the screen around it. The template makes the shapes, labels and
 * button and stores the button in its EndingUI; Start instantiates that template and wires the
 * button to the course map. End reports completion, destroys the card and sets END_CINEMATIC, so
 * the flag is stored when the screen ends, not when it appears.
 */
#include "story/ending_cinematic_screen.h"

#include "platform/node.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/menu_background.h"
#include "presentation/press_button.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/widget_style.h"
#include "screens/screens.h"
#include "services/analytics.h"
#include "services/assets.h"
#include "services/colors.h"
#include "story/course_select_menu_screen.h"
#include "story/save.h"
#include "story/state_manager.h"

namespace dg {

namespace {
constexpr Color WHITE = Color::Hex(0xFFFFFF);
constexpr Color INK_VEIL = Color::Hex(0x1B2340, 0.86f);

// Places a centred white label relative to the middle of `parent` and returns it, so that a caller
// can still adjust it, as the hint does with its colour.
Label* Line(Node& parent, const std::string& name, const std::string& text, Vec2 position,
            Vec2 size, float fontSize, bool bold) {
    RectTransform* rt = UI::CreateRect(parent, name, {0.5f, 0.5f}, position, size);
    auto* label = rt->node().AddBehaviour<Label>(text, fontSize, bold);
    label->alignment = Alignment::MiddleCenter;
    label->color = WHITE;
    return label;
}
}  // namespace

Template EndingUI::Template_() {
    return Template{
        "EndingUI", [](Node& root) {
            root.AddBehaviour<RectTransform>()->Stretch();
            auto* ui = root.AddBehaviour<EndingUI>();
            RectTransform* card = UI::CreateRect(root, "Card", {0.5f, 0.5f}, {0, 40}, {640, 760});
            auto* shape = card->node().AddBehaviour<RoundRectGraphic>();
            shape->radius = 48;
            shape->color = INK_VEIL;
            Node& c = card->node();
            // Every boss's piece, gathered round the one star of the final.
            const Color piece = Colors::colors ? Colors::colors->puzzlePiece : Style::ACCENT;
            // Five stars 96 apart, at x = -192, -96, 0, 96 and 192. The odd ones sit 28 higher, at
            // 278, and the middle one measures 120 instead of 72.
            for (int i = 0; i < 5; ++i) {
                const float x = (static_cast<float>(i) - 2) * 96;
                const float y = 250 + (i % 2 == 0 ? 0 : 28);
                Image* star =
                    UI::CreateImage(c, "Piece" + std::to_string(i), "icon_star", piece, {x, y},
                                    {i == 2 ? 120.0f : 72.0f, i == 2 ? 120.0f : 72.0f});
                star->preserveAspect = true;
                star->raycastTarget = false;
            }
            Line(c, "Title", "The grid is yours!", {0, 120}, {600, 90}, 54, true);
            Line(c, "Text",
                 "Every boss is beaten and the final course is cleared.\nThanks for driving!",
                 {0, -40}, {560, 170}, 34, false);
            Line(c, "Hint", "Best times wait on every tile of the map.", {0, -160}, {560, 60}, 26,
                 false)
                ->color = WHITE.WithAlpha(0.8f);
            ButtonStyle style;
            style.size = {420, 120};
            style.caption = "Back to the map";
            style.fontSize = 40;
            style.color = Style::ACCENT;
            // Kept on the behaviour because Start needs it to attach the click handler.
            ui->button = CreatePressButton(c, "Button", {0.5f, 0}, {0, 110}, style);
        }};
}

void EndingCinematicScreen::Start(std::any) {
    // Without the assets or the template no card is created and `_ui` stays null; the background
    // is shown all the same.
    if (Assets::assets && Assets::assets->endingUI) {
        if (EndingUI* ui = Assets::CreateUI<EndingUI>(Assets::assets->endingUI)) {
            _ui = Ref<EndingUI>(ui);
            // The handler captures nothing, so it does not depend on this screen object still
            // existing.
            ui->button->onClick.Add([] { Screens::TransitionTo<CourseSelectMenuScreen>(); });
        }
    }
    MenuBackground::Show();
}

Routine EndingCinematicScreen::End() {
    Analytics::Track("Completed");
    if (EndingUI* ui = _ui.get()) ui->node().Destroy();
    _ui.reset();
    // Reaches the store at once through Save::SetFlag, which also records an event; no call to
    // StateManager::Save is needed for it.
    if (StateManager* s = state()) s->SetFlag(Save::END_CINEMATIC);
    co_return;
}

}  // namespace dg
