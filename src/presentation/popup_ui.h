#pragma once
#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ref.h"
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
// From Show until it is gone it shields the screen behind it: the veil takes
// every pointer event and the back key goes to the newest popup alone, which
// closes through its button when that is its only one (a plain notice).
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
    Label* middleButtonText = nullptr;
    PressButton* middleButton = nullptr;

    PopupUI() { _hooks = kFrameHook | kLateHook; }

    static PopupUI* Show(const PopupModel& model);
    static Template Template_();

    void Setup(const PopupModel& model);
    void HandleLeftClick();
    void HandleRightClick();
    void HandleMiddleClick();
    bool dead() const { return _dead; }
    // The back key: a one-button popup answers as if its button was pressed.
    void HandleBack();

    // The newest popup still on screen (closing ones too), or nullptr.
    static PopupUI* Top();

    void OnFrame() override;
    void OnLateFrame() override;

  private:
    void Apply(float t);
    void Close(const std::function<void()>& action);

    ValueAnimator* _positionAnimator = nullptr;
    PopupModel _model;
    bool _dead = false;
    int64_t _shownFrame = -1;  // the key press that opened it is not for it

    static inline std::vector<Ref<PopupUI>> _open;
};

}  // namespace dg
