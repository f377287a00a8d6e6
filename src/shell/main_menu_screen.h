#pragma once
#include "platform/ref.h"
#include "screens/screen_controller.h"

namespace dg {

class DailyCard;
class MainMenuUI;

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

    void HandleStoryClick();
    void HandleOnlineClick();
    void HandleOnlinePlayClick();
    void HandleOnlineCreateClick();
    void HandleBackClick();
    void HandleAudioClick();
    void ToMain(bool animated);
    void ToOnline(bool animated);

    bool openedOnOnline() const { return _toOnline; }
    MainMenuUI* ui() const { return _ui.get(); }
    DailyCard* daily() const { return _daily.get(); }

  private:
    // Where a button leads before its screen exists: a popup that says so.
    static void ShowNotAvailable();
    void ShowAudioState();

    Ref<MainMenuUI> _ui;
    Ref<DailyCard> _daily;
    bool _toOnline = false;
};

}  // namespace dg
