/*
 * Runs the settings page: Start builds it, ties the buttons to the handlers and fills in the
 * values, and End takes it down. A handler that changes a setting writes it through the service
 * that owns it, then calls Show, which reads the settings back and rewrites the values on the
 * page. No setting is copied into the screen itself, so a change from outside, such as a
 * fullscreen switch, needs only another Show.
 */
#include "shell/settings_screen.h"

#include <string>

#include "platform/ui/label.h"
#include "platform/window_requests.h"
#include "presentation/frame_time_display.h"
#include "presentation/menu_background.h"
#include "presentation/press_button.h"
#include "screens/screens.h"
#include "services/android_back_mapper.h"
#include "services/assets.h"
#include "services/player_settings.h"
#include "shell/audio_settings.h"
#include "shell/settings_ui.h"
#include "story/ghost_setting.h"

namespace dg {

namespace {
const char* OnOff(bool on) {
    return on ? "On" : "Off";
}

// Pointer shares the last return with values outside the enum, so the text is never null. With no
// default case, a compiler can warn when a new hint has no name here.
const char* HintName(SteeringHint hint) {
    switch (hint) {
        case SteeringHint::Keyboard:
            return "Keyboard";
        case SteeringHint::Gamepad:
            return "Gamepad";
        case SteeringHint::Pointer:
            break;
    }
    return "Pointer";
}

void Bind(PressButton* button, std::function<void()> action) {
    if (button) button->onClick.Add(std::move(action));
}
}  // namespace

void SettingsScreen::Start(std::any) {
    SettingsUI* ui =
        Assets::assets ? Assets::CreateUI<SettingsUI>(Assets::assets->settingsUI) : nullptr;
    // Without the page nothing below is connected; Show and End both test _ui, so they still work.
    if (!ui) return;
    _ui = Ref<SettingsUI>(ui);
    Bind(ui->musicDown, [this] { StepMusic(-1); });
    Bind(ui->musicUp, [this] { StepMusic(1); });
    Bind(ui->soundDown, [this] { StepSound(-1); });
    Bind(ui->soundUp, [this] { StepSound(1); });
    Bind(ui->fullscreenButton, [this] { ToggleFullscreen(); });
    Bind(ui->hintButton, [this] { NextHint(); });
    Bind(ui->frameTimeButton, [this] { ToggleFrameTime(); });
    Bind(ui->ghostsButton, [this] { ToggleGhosts(); });
    Bind(ui->focusPauseButton, [this] { ToggleFocusPause(); });
    Bind(ui->backButton, [this] { HandleBackClick(); });
    MenuBackground::Show();
    AndroidBackMapper::Map(ui, [this] { HandleBackClick(); });
    // After the game's own handler, which keeps the new state.
    _fullscreenToggled = WindowRequests::onFullscreenToggled.Connect([this](bool) { Show(); });
    Show();
}

Routine SettingsScreen::End() {
    // The connected handler holds a bare this, so it is let go before the page is destroyed.
    _fullscreenToggled.reset();
    if (SettingsUI* ui = _ui.get()) ui->node().Destroy();
    _ui.reset();
    co_return;
}

// Takes -1 or 1 and moves the music by VOLUME_STEP. SetVolumes wants both volumes, so the sound
// goes along as shown: with the audio off and 70 and 50 stored, a step up passes 10 and 0, not 80
// and 50. No limit is kept here: a step down from 0 passes -10.
void SettingsScreen::StepMusic(int direction) {
    const int music = ShownVolume(PlayerSettings::MusicVolume());
    AudioSettings::SetVolumes(state(), music + direction * VOLUME_STEP,
                              ShownVolume(PlayerSettings::SoundVolume()));
    Show();
}

void SettingsScreen::StepSound(int direction) {
    const int sound = ShownVolume(PlayerSettings::SoundVolume());
    AudioSettings::SetVolumes(state(), ShownVolume(PlayerSettings::MusicVolume()),
                              sound + direction * VOLUME_STEP);
    Show();
}

int SettingsScreen::ShownVolume(int stored) {
    // Audio off reads as silence, whatever the volumes are: a step starts there.
    return AudioSettings::AudioOff(state()) ? 0 : stored;
}

void SettingsScreen::ToggleFullscreen() {
    // The setting flips first and the window request then copies it, so the two agree.
    PlayerSettings::SetFullscreen(!PlayerSettings::Fullscreen());
    WindowRequests::fullscreen = PlayerSettings::Fullscreen();
    Show();
}

void SettingsScreen::NextHint() {
    // Wraps around the three hints, so 2 is followed by 0. The cast needs them numbered 0 to 2; a
    // fourth hint needs the 3 changed too.
    const int next = (static_cast<int>(PlayerSettings::Hint()) + 1) % 3;
    PlayerSettings::SetHint(static_cast<SteeringHint>(next));
    Show();
}

void SettingsScreen::ToggleFrameTime() {
    FrameTimeDisplay::SetShown(!FrameTimeDisplay::Shown());
    Show();
}

void SettingsScreen::ToggleGhosts() {
    GhostSetting::SetEnabled(!GhostSetting::Enabled());
    Show();
}

void SettingsScreen::ToggleFocusPause() {
    PlayerSettings::SetPauseOnFocusLoss(!PlayerSettings::PauseOnFocusLoss());
    Show();
}

void SettingsScreen::HandleBackClick() {
    Screens::ToMainMenu();
}

void SettingsScreen::Show() {
    SettingsUI* ui = _ui.get();
    if (!ui) return;
    // Goes through ShownVolume, so a stored 70 reads "0%" while the audio is off, the same figure
    // the next step starts from.
    auto percent = [this](int v) { return std::to_string(ShownVolume(v)) + "%"; };
    if (ui->musicValue) ui->musicValue->text = percent(PlayerSettings::MusicVolume());
    if (ui->soundValue) ui->soundValue->text = percent(PlayerSettings::SoundVolume());
    auto caption = [](PressButton* b, const std::string& text) {
        if (b && b->text) b->text->text = text;
    };
    caption(ui->fullscreenButton, OnOff(PlayerSettings::Fullscreen()));
    caption(ui->hintButton, HintName(PlayerSettings::Hint()));
    caption(ui->frameTimeButton, OnOff(FrameTimeDisplay::Shown()));
    caption(ui->ghostsButton, OnOff(GhostSetting::Enabled()));
    caption(ui->focusPauseButton, OnOff(PlayerSettings::PauseOnFocusLoss()));
}

}  // namespace dg
