#pragma once
#include "platform/behaviour.h"
#include "platform/template.h"

namespace dg {

class Label;
class PressButton;

// The settings screen's page: a row a setting, its name on the left and its
// control on the right, and the back button.
class SettingsUI : public Behaviour {
  public:
    PressButton* backButton = nullptr;
    PressButton* musicDown = nullptr;
    PressButton* musicUp = nullptr;
    Label* musicValue = nullptr;
    PressButton* soundDown = nullptr;
    PressButton* soundUp = nullptr;
    Label* soundValue = nullptr;
    // Each shows its value as its caption; a press moves to the next one.
    PressButton* fullscreenButton = nullptr;
    PressButton* hintButton = nullptr;
    PressButton* frameTimeButton = nullptr;
    PressButton* ghostsButton = nullptr;
    PressButton* focusPauseButton = nullptr;

    static Template Template_();
};

}  // namespace dg
