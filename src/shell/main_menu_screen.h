#pragma once
#include "platform/ref.h"
#include "shell/screen_controller.h"

namespace dg {

class Node;

// The main menu: the story, online and audio buttons (main page) and the
// online play and create buttons (online page).
class MainMenuScreen : public ScreenController {
  public:
    struct Args {
        bool toOnline = false;  // open on the online page without animation
    };

    void Start(std::any data) override;
    Routine End() override;
    std::string TypeName() const override { return "MainMenuScreen"; }

    bool openedOnOnline() const { return _toOnline; }

  private:
    Ref<Node> _ui;
    bool _toOnline = false;
};

}  // namespace dg
