#pragma once
#include <memory>

#include "platform/ref.h"
#include "screens/screen_controller.h"

namespace dg {

class SettingsUI;

// The settings, reached from the main menu: the volumes, fullscreen, the
// steering hint, the frame-time display, ghosts and pausing on a lost
// focus. Every change is kept in the settings store at once; back returns
// to the main menu.
class SettingsScreen : public ScreenController {
  public:
    static constexpr int VOLUME_STEP = 10;

    void Start(std::any data) override;
    Routine End() override;
    std::string TypeName() const override { return "SettingsScreen"; }

    void StepMusic(int direction);
    void StepSound(int direction);
    void ToggleFullscreen();
    void NextHint();
    void ToggleFrameTime();
    void ToggleGhosts();
    void ToggleFocusPause();
    void HandleBackClick();

    SettingsUI* ui() const { return _ui.get(); }

  private:
    void Show();
    int ShownVolume(int stored);

    Ref<SettingsUI> _ui;
    std::shared_ptr<void> _fullscreenToggled;  // F11 shows on the switch at once
};

}  // namespace dg
