#pragma once
#include <any>
#include <string>

#include "platform/behaviour.h"
#include "platform/ref.h"
#include "platform/template.h"
#include "screens/screen_controller.h"

namespace dg {

class PressButton;

// The ending's interface: the closing words and the way back to the map.
class EndingUI : public Behaviour {
  public:
    PressButton* button = nullptr;

    EndingUI() { _hooks = 0; }
    static Template Template_();
};

// Shown once, after the final course's first clear.
class EndingCinematicScreen : public ScreenController {
  public:
    void Start(std::any data) override;
    Routine End() override;
    std::string TypeName() const override { return "EndingCinematicScreen"; }

    EndingUI* ui() const { return _ui.get(); }

  private:
    Ref<EndingUI> _ui;
};

}  // namespace dg
