// The race's two pieces of interface: the ghost's boss HP beside the
// player's during a fight, and the summary's "Race the new best".
#include "editor/course_editor.h"
#include "editor/ghost_race.h"
#include "platform/node.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "play/ghost.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/widget_style.h"

namespace dg {

namespace {
constexpr Color GLASS = Color::Hex(0x1B2340, 0.7f);
}  // namespace

// Both widgets are built once and start inactive; `ShowUi` alone turns them on and off afterwards.
// They are kept by reference because the root that owns them can go before the race does.
void GhostRace::BuildUi(Node& root) {
    // Under the player's boss bar, in the same pill, dimmed as the ghost is.
    RectTransform* pill = UI::CreateRect(root, "GhostHits", {0.5f, 1}, {236, -146}, {184, 60});
    auto* shape = pill->node().AddBehaviour<RoundRectGraphic>();
    // Half the pill's height of 60, so its ends are full half circles.
    shape->radius = 30;
    shape->color = GLASS;
    shape->raycastTarget = false;
    RectTransform* text = UI::CreateRect(pill->node(), "Text", {0.5f, 0.5f}, {}, {176, 56});
    _hits = text->node().AddBehaviour<Label>("", 28, true);
    _hits->alignment = Alignment::MiddleCenter;
    _hits->color = Color::Hex(0xFFFFFF, 0.85f);
    _hits->wrap = false;
    // Digits of equal width keep the centred text from shifting as the HP counts down.
    _hits->tabularFigures = true;
    _hitsPill = Ref<Node>(&pill->node());
    pill->node().SetActive(false);

    ButtonStyle style;
    style.size = {470, 100};
    style.caption = "Race the new best";
    style.fontSize = 40;
    style.color = Style::ACCENT;
    _raceBest = CreatePressButton(root, "RaceBestButton", {0.5f, 0}, {0, 380}, style);
    _raceBest->onClick.Add([this] {
        // The callback is looked up at the press, so the host may set it after the interface is
        // built.
        if (onRaceBest) onRaceBest();
    });
    _buttonNode = Ref<Node>(&_raceBest->node());
    _raceBest->node().SetActive(false);
}

void GhostRace::ShowUi() {
    const bool alive = EditorAlive();
    // Without a live editor the state falls back to edit mode, in which neither widget shows.
    const CourseEditor::State state = alive ? _editor->state() : CourseEditor::EDITOR_MODE;
    if (Node* pill = _hitsPill.get()) {
        // With several fight ghosts the last one in the list is shown. HP below zero reads as 0.
        const Ghost* fighter = nullptr;
        for (const auto& g : _ghosts)
            if (g->fight()) fighter = g.get();
        const bool show = fighter && state == CourseEditor::PLAY_MODE;
        pill->SetActive(show);
        if (show && _hits)
            _hits->text = "Ghost " + std::to_string(std::max(0, fighter->bossHP())) + " HP";
    }
    if (Node* button = _buttonNode.get())
        button->SetActive(_beaten && state == CourseEditor::SUCCESS);
}

}  // namespace dg
