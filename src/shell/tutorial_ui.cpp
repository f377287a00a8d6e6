/*
 * Makes the tutorial's two templates, the checkpoint and the instruction card, and moves them. A
 * checkpoint waits for a car to enter its trigger, then pops up its tick once with a halo. For the
 * card, ShowText and HideText give a ValueAnimator its target, and OnFrame hands the running value
 * to Scale. Both take their size from PopScale, so they pop in the same way.
 */
#include "shell/tutorial_ui.h"

#include <cmath>
#include <numbers>

#include "course/halo_effect.h"
#include "driving/car.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/value_animator.h"
#include "presentation/widget_style.h"
#include "services/assets.h"

namespace dg {

namespace {
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color RING = Color::Hex(0xFFC93C);
constexpr Color TICK = Color::Hex(0x2FB344);
// A new player must find the zone at a glance: filled in the rings' colour,
// where a run shows only its outline.
constexpr Color ZONE = RING.WithAlpha(0.55f);
}  // namespace

// --- Checkpoint ---

Template TutorialNode::Template_() {
    return Template{"TutorialNode", [](Node& root) {
                        auto* box = root.AddBehaviour<BoxCollider>();
                        // The trigger and the ring share TRIGGER_SIZE, so the ring shows the
                        // player the area that reacts; change them together.
                        box->size = {TRIGGER_SIZE, TRIGGER_SIZE, 0.1f};
                        box->isTrigger = true;
                        AddSprite(root, "ring", {TRIGGER_SIZE, TRIGGER_SIZE}, RING, "Particle", 2);
                        // The tick and its mark each sit 0.01 nearer the camera than their parent
                        // and have a higher last number, so the disc covers the ring and the mark
                        // covers the disc.
                        Node* tick = root.CreateChild("Tick", {0, 0, -0.01f});
                        AddSprite(*tick, "circle", {2.6f, 2.6f}, WHITE, "Particle", 3);
                        Node* mark = tick->CreateChild("Mark", {0, 0, -0.01f});
                        AddSprite(*mark, "icon_check", {2.0f, 2.0f}, TICK, "Particle", 4);
                        root.AddBehaviour<TutorialNode>()->tickGO = tick;
                    }};
}

// Half a cosine wave: 0, 0.5 and 1 map to themselves, and the slope is flat at both ends, so a
// movement starts and stops softly.
float TutorialNode::Tween(float t) {
    return (1 - std::cos(std::numbers::pi_v<float> * t)) / 2;
}

float TutorialNode::PopScale(float t) {
    return t < 0.75f ? 1.2f * Tween(t / 0.75f) : 1.2f - 0.2f * Tween((t - 0.75f) * 4);
}

void TutorialNode::OnStart() {
    // A scale of zero hides the tick until AppearRoutine grows it.
    if (tickGO) tickGO->localScale = {0, 0, 0};
}

void TutorialNode::OnTriggerEnter(Collider& other) {
    // The collider may belong to a child of the car, so the search goes up through its parents.
    // _done keeps a car that comes back over the checkpoint after a crash from popping the tick
    // again.
    if (_done || !other.node().GetBehaviourInParent<driving::Car>()) return;
    _done = true;
    StartRoutine(AppearRoutine(tickGO, APPEAR_DURATION));
    HaloEffect::Create(node().WorldPosition().xy(), WHITE, HaloEffect::PLEASANT_RADIUS, true);
}

dg::Routine TutorialNode::AppearRoutine(Node* node, float duration) {
    if (!node) co_return;
    const LifeToken life = node->lifeToken();
    const std::weak_ptr<const int> alive = life;
    const double start = GameClock::TimePrecise();
    for (;;) {
        // Progress comes from the clock and not from a count of frames, so the pop takes equally
        // long at any frame rate.
        const float t = static_cast<float>(GameClock::TimePrecise() - start) / duration;
        if (t > 1) break;
        const float s = PopScale(t);
        node->localScale = {s, s, s};
        co_await NextFrame();
        if (alive.expired()) co_return;
    }
}

// --- Instruction card ---

Template TutorialUI::Template_() {
    return Template{"TutorialUI", [](Node& root) {
                        root.AddBehaviour<RectTransform>()->Stretch();
                        auto* ui = root.AddBehaviour<TutorialUI>();
                        RectTransform* card =
                            UI::CreateRect(root, "Instruction", {0.5f, 1}, {0, -260}, {620, 260});
                        auto* shape = card->node().AddBehaviour<RoundRectGraphic>();
                        shape->radius = 40;
                        shape->color = Style::PAPER;
                        // The card takes no pointer hits, so a touch on it is not held back from
                        // what lies beneath.
                        shape->raycastTarget = false;
                        RectTransform* textRect = UI::CreateStretched(card->node(), "Text", 28);
                        ui->instructionText = textRect->node().AddBehaviour<Label>("", 40, true);
                        ui->instructionText->alignment = Alignment::MiddleCenter;
                        ui->instructionText->color = Style::INK;
                        ui->instructionContainer = &card->node();
                        // Starts hidden at zero scale; the first ShowText brings it up.
                        card->node().localScale = {0, 0, 0};
                    }};
}

// ShowText and HideText both call this first, so they work in whatever order they come; once the
// animator exists, it does nothing.
void TutorialUI::Initialize() {
    if (!_animator) _animator = ValueAnimator::Create(node());
}

void TutorialUI::ShowText(const std::string& text) {
    Initialize();
    if (instructionText) instructionText->text = text;
    _animator->To(1, SHOW_DURATION);
}

// The text is left as it is, so the card shrinks with its words still on it.
void TutorialUI::HideText() {
    Initialize();
    _animator->To(0, SHOW_DURATION);
}

void TutorialUI::Scale(float t) {
    if (!instructionContainer) return;
    // Hiding runs the same curve backwards: as t falls from 1 to 0 the card first swells to 1.2
    // and then shrinks away.
    const float s = TutorialNode::PopScale(t);
    instructionContainer->localScale = {s, s, s};
}

void TutorialUI::OnFrame() {
    if (_animator && _animator->isAnimating) Scale(_animator->value);
}

void TutorialUI::OnOverlay() {
    if (driving::Car* car = _car.Get()) car->ShowBox(ZONE);
}

// Fills the two slots that TutorialScreen::Start tests, so it must run before that screen starts,
// or the checkpoints and the page are left out.
void RegisterTutorialTemplates(Assets& assets) {
    assets.tutorialNode = TutorialNode::Template_();
    assets.tutorialUI = TutorialUI::Template_();
}

}  // namespace dg
