/*
 * Builds a modal card as a template, fills it from a model and runs it until it is answered. Show
 * creates the card, and Setup hooks up the buttons, starts the slide and adds the popup to a
 * shared list with the newest at the end. A button or the back key leads to Close, which reverses
 * the slide and runs the chosen action. OnFrame moves the card with the animator and destroys the
 * node once the closing slide has ended. Setup must run before Close, which uses the animator
 * created there.
 */
#include "presentation/popup_ui.h"

#include <algorithm>

#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/easing.h"
#include "presentation/press_button.h"
#include "presentation/value_animator.h"
#include "presentation/widget_style.h"
#include "services/android_back_mapper.h"
#include "services/assets.h"
#include "services/colors.h"

namespace dg {

namespace {
constexpr Vec2 PANEL_SIZE{640, 440};
// A card with no description (the pause card) closes up around its title
// and buttons instead of keeping the description's empty band.
constexpr float TITLE_ONLY_HEIGHT = 290;
constexpr Vec2 BUTTON_SIZE{250, 96};
constexpr float BUTTON_X = 150;
// Three buttons share the panel's width, each a little smaller.
constexpr float NARROW_SCALE = 0.78f;
constexpr float NARROW_X = 205;

// Canvas units from the bottom of the screen to its top.
float CanvasHeight(const Node& n) {
    if (const Canvas* c = n.GetBehaviourInParent<Canvas>()) return c->size().y;
    // With no canvas above the node, a fixed height still gives the slide a distance to cover.
    return 1280;
}
}  // namespace

Template PopupUI::Template_() {
    return Template{
        "PopupUI", [](Node& root) {
            auto* popup = root.AddBehaviour<PopupUI>();
            root.AddBehaviour<RectTransform>()->Stretch();

            RectTransform* veil = UI::CreateStretched(root, "Overlay");
            popup->overlay = veil->node().AddBehaviour<Image>("", Color{0, 0, 0, 0});

            popup->popupRect = UI::CreateStretched(root, "Popup");
            Image* panel = UI::CreateImage(popup->popupRect->node(), "Panel", "panel_round",
                                           Color{}, {0, 0}, PANEL_SIZE);
            panel->type = ImageType::Sliced;
            Node& p = panel->node();

            RectTransform* title = UI::CreateRect(p, "Title", {0.5f, 1}, {0, -80}, {560, 80});
            popup->titleText = title->node().AddBehaviour<Label>("", 52, true);
            popup->titleText->alignment = Alignment::MiddleCenter;
            popup->titleText->color = Style::INK;

            RectTransform* desc =
                UI::CreateRect(p, "Description", {0.5f, 0.5f}, {0, 30}, {560, 150});
            popup->descriptionText = desc->node().AddBehaviour<Label>("", 34);
            popup->descriptionText->alignment = Alignment::MiddleCenter;
            popup->descriptionText->color = Style::INK_SOFT;

            ButtonStyle left;
            left.size = BUTTON_SIZE;
            // The caption must not be empty: CreatePressButton makes a label only for a caption
            // with text, and Setup needs that label to write the real one into.
            left.caption = " ";
            left.fontSize = 40;
            left.color = Color::Hex(0xFFFFFF);
            popup->leftButton =
                CreatePressButton(p, "LeftButton", {0.5f, 0}, {-BUTTON_X, 50}, left);
            // With anchor and pivot both at the bottom, the 50 is the gap under the button. Its
            // root is 96 + 3 * 4 = 108 high, so it spans 50 to 158 above the panel's lower edge.
            popup->leftButton->node().GetBehaviour<RectTransform>()->pivot = {0.5f, 0};
            popup->leftButtonText = popup->leftButton->text;

            ButtonStyle right = left;
            right.color = Style::ACCENT;
            popup->rightButton =
                CreatePressButton(p, "RightButton", {0.5f, 0}, {BUTTON_X, 50}, right);
            popup->rightButton->node().GetBehaviour<RectTransform>()->pivot = {0.5f, 0};
            popup->rightButtonText = popup->rightButton->text;

            popup->middleButton = CreatePressButton(p, "MiddleButton", {0.5f, 0}, {0, 50}, left);
            popup->middleButton->node().GetBehaviour<RectTransform>()->pivot = {0.5f, 0};
            popup->middleButtonText = popup->middleButton->text;
            popup->middleButton->node().SetActive(false);
        }};
}

PopupUI* PopupUI::Show(const PopupModel& model) {
    // Set before the early return below, and harmless when nothing opens, because the shield asks
    // Top afresh at each call.
    AndroidBackMapper::SetShield([] { return PopupUI::Top() != nullptr; });
    if (!Assets::assets || !Assets::assets->popupUI || !Assets::uiRoot()) return nullptr;
    PopupUI* popup = Assets::CreateUI<PopupUI>(Assets::assets->popupUI);
    if (popup) popup->Setup(model);
    return popup;
}

// Meant to run once per popup: a second call would add the click handlers again and list the popup
// twice.
void PopupUI::Setup(const PopupModel& model) {
    _model = model;
    if (titleText) titleText->text = model.titleText;
    if (descriptionText) {
        descriptionText->text = model.descriptionText;
        if (model.descriptionText.empty()) {
            descriptionText->node().SetActive(false);
            if (Node* panel = descriptionText->node().parent())
                if (auto* rt = panel->GetBehaviour<RectTransform>())
                    rt->sizeDelta.y = TITLE_ONLY_HEIGHT;
        }
    }
    if (leftButtonText) leftButtonText->text = model.leftButtonText;
    if (rightButtonText) rightButtonText->text = model.rightButtonText;
    if (middleButtonText) middleButtonText->text = model.middleButtonText;
    // The middle button appears only together with a left one; otherwise it stays hidden as the
    // template left it.
    if (middleButton && model.hasLeftButton && model.hasMiddleButton) {
        middleButton->node().SetActive(true);
        middleButton->onClick.Add([this] { HandleMiddleClick(); });
        const PressButton* row[] = {leftButton, middleButton, rightButton};
        for (int i = 0; i < 3; ++i)
            if (row[i])
                if (auto* rt = row[i]->node().GetBehaviour<RectTransform>()) {
                    // Gives x = -205, 0 and 205. A scaled button is 250 * 0.78 = 195 wide, so
                    // neighbours stand 10 apart and the row takes 605 of the panel's 640.
                    rt->anchoredPosition.x = (i - 1) * NARROW_X;
                    row[i]->node().localScale = {NARROW_SCALE, NARROW_SCALE, 1};
                }
    }
    if (leftButton) {
        leftButton->node().SetActive(model.hasLeftButton);
        leftButton->onClick.Add([this] { HandleLeftClick(); });
    }
    if (rightButton) {
        // Alone, the one button sits in the middle.
        if (!model.hasLeftButton)
            if (auto* rt = rightButton->node().GetBehaviour<RectTransform>())
                rt->anchoredPosition.x = 0;
        rightButton->onClick.Add([this] { HandleRightClick(); });
    }
    _positionAnimator = ValueAnimator::Create(node());
    _positionAnimator->To(1, DURATION, true, 0, Easing::Linear);
    // Places the card below the screen at once, so it does not show at its resting place before
    // the first frame tick.
    Apply(0);
    _shownFrame = GameClock::FrameCount();
    _open.push_back(Ref<PopupUI>(this));
    // Typing must not go on into a field behind the veil.
    if (EventSystem* events = EventSystem::current()) events->SetSelected(nullptr);
}

PopupUI* PopupUI::Top() {
    // Drops popups that are gone before looking at the end of the list. One that is still sliding
    // out stays listed, so it keeps the back key until its node is destroyed.
    std::erase_if(_open, [](const Ref<PopupUI>& p) { return !p.get() || !p.get()->isAlive(); });
    return _open.empty() ? nullptr : _open.back().get();
}

void PopupUI::HandleBack() {
    if (_model.hasLeftButton) return;  // a real choice needs a button
    HandleRightClick();
}

void PopupUI::Apply(float t) {
    // At t = 0 the card sits a full canvas height down, at t = 0.5 half of it with the veil at
    // alpha 0.25, and at t = 1 it is centred with alpha 0.5.
    if (popupRect) popupRect->anchoredPosition = {0, (t - 1) * CanvasHeight(node())};
    if (overlay) overlay->color = Color{0, 0, 0, 0.5f * t};
}

void PopupUI::Close(const std::function<void()>& action) {
    // Only the first answer counts: clicks during the slide out return here without running
    // another action.
    if (_dead) return;
    _dead = true;
    _positionAnimator->To(0, DURATION, true, 0, Easing::Linear);
    // Runs last, when the popup is already marked as closing, and does not wait for the slide to
    // finish. An empty action just closes the card.
    if (action) action();
}

void PopupUI::HandleLeftClick() {
    Close(_model.leftButtonAction);
}
void PopupUI::HandleRightClick() {
    Close(_model.rightButtonAction);
}
void PopupUI::HandleMiddleClick() {
    Close(_model.middleButtonAction);
}

void PopupUI::OnFrame() {
    const bool back = Input::GetKeyDown(Key::Escape) || Input::GetPadButtonDown(PadButton::B);
    // The frame check ignores the press that opened this popup, and the Top check lets one press
    // answer only the newest of several.
    if (back && GameClock::FrameCount() != _shownFrame && Top() == this) HandleBack();
    if (_positionAnimator && _positionAnimator->isAnimating) {
        Apply(_positionAnimator->value);
    } else if (_dead) {
        node().Destroy();
    }
    node().SetAsLastSibling();
}

void PopupUI::OnLateFrame() {
    // The transition overlay also puts itself last, in its frame tick and
    // when a cover starts in a routine; the late tick comes after both, so a
    // popup shown during a cover is never hidden under it.
    node().SetAsLastSibling();
}

}  // namespace dg
