#pragma once
#include "platform/behaviour.h"
#include "platform/template.h"
#include "services/popup_model.h"

namespace dg {

class Image;
class Label;
class PressButton;
class RectTransform;
class ValueAnimator;

// The modal message: rises from below over a darkening veil, answers one
// button once, then slides away and destroys itself. Show returns at once.
class PopupUI : public Behaviour {
  public:
    static constexpr float DURATION = 0.4f;

    Image* overlay = nullptr;
    RectTransform* popupRect = nullptr;
    Label* titleText = nullptr;
    Label* descriptionText = nullptr;
    Label* leftButtonText = nullptr;
    Label* rightButtonText = nullptr;
    PressButton* leftButton = nullptr;
    PressButton* rightButton = nullptr;

    PopupUI() { _hooks = kFrameHook | kLateHook; }

    static PopupUI* Show(const PopupModel& model);
    static Template Template_();

    void Setup(const PopupModel& model);
    void HandleLeftClick();
    void HandleRightClick();
    bool dead() const { return _dead; }

    void OnFrame() override;
    void OnLateFrame() override;

  private:
    void Apply(float t);
    void Close(const std::function<void()>& action);

    ValueAnimator* _positionAnimator = nullptr;
    PopupModel _model;
    bool _dead = false;
};

}  // namespace dg
