#pragma once
#include <array>
#include <vector>

#include "platform/behaviour.h"
#include "platform/template.h"

namespace dg {

class Graphic;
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
    PressButton* settingsButton = nullptr;
    Node* audioBar = nullptr;
    Label* progressText = nullptr;
    Label* bossText = nullptr;
    // Gold, silver and bronze medals won on story courses.
    Node* medalsGroup = nullptr;
    std::array<Label*, 3> medalTexts{};
    Node* progressGroup = nullptr;  // the two texts' pill
    // Online page.
    RectTransform* onlineRect = nullptr;
    PressButton* playButton = nullptr;
    PressButton* createButton = nullptr;
    PressButton* backButton = nullptr;
    Node* dailySlot = nullptr;  // where the screen puts the daily course

    MainMenuUI() { _hooks = kFrameHook; }

    static Template Template_();

    void Initialize();
    void ToMain(bool animated);
    void ToOnline(bool animated);
    void ResetMainPosition(float t);
    void ResetOnlinePosition(float t);

    void OnFrame() override;

    // Whether the screen is wide enough for the wide look (and the wide sea).
    static bool IsWide();
    // Applies the phone or the wide look to the headings and pills, when
    // the screen's shape changed.
    void FitToScreen();
    const std::vector<Label*>& headings() const { return _headings; }

  private:
    void Show(float main, float online, bool animated);
    ValueAnimator* _mainAnimator = nullptr;
    ValueAnimator* _onlineAnimator = nullptr;
    std::vector<Label*> _headings;
    std::vector<Graphic*> _pills;
    int _wide = -1;  // the look applied: -1 none yet
};

}  // namespace dg
