#pragma once
#include "platform/behaviour.h"
#include "platform/template.h"

namespace dg {

class Label;
class Node;
class PressButton;
class RectTransform;
class ValueAnimator;

// The main menu's two pages, side by side: the main page (story, online,
// audio) and the online page (play, create, back). They slide together.
class MainMenuUI : public Behaviour {
  public:
    static constexpr float SLIDE_DURATION = 0.3f;

    // Main page.
    RectTransform* mainRect = nullptr;
    PressButton* storyButton = nullptr;
    PressButton* onlineButton = nullptr;
    PressButton* audioButton = nullptr;
    Node* audioBar = nullptr;
    Label* progressText = nullptr;
    Label* bossText = nullptr;
    Node* progressGroup = nullptr;  // the two texts' pill
    // Online page.
    RectTransform* onlineRect = nullptr;
    PressButton* playButton = nullptr;
    PressButton* createButton = nullptr;
    PressButton* backButton = nullptr;

    MainMenuUI() { _hooks = kFrameHook; }

    static Template Template_();

    void Initialize();
    void ToMain(bool animated);
    void ToOnline(bool animated);
    void ResetMainPosition(float t);
    void ResetOnlinePosition(float t);

    void OnFrame() override;

  private:
    void Show(float main, float online, bool animated);
    ValueAnimator* _mainAnimator = nullptr;
    ValueAnimator* _onlineAnimator = nullptr;
};

}  // namespace dg
