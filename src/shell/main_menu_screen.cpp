/*
 * Runs the main menu: it builds the UI from the stored template, wires the buttons to the
 * handlers, fills in the progress texts and moves between the two pages or on to other screens.
 * Start keeps the UI and the daily card in `_ui` and `_daily`, and the page and audio methods look
 * them up again on each call and do nothing when they are gone. End destroys the UI node.
 */
#include "shell/main_menu_screen.h"

#include <string>

#include "online/daily_card.h"
#include "online/online_course_list_screen.h"
#include "online/online_routes.h"
#include "online/personal_course_list_screen.h"
#include "platform/node.h"
#include "platform/ui/label.h"
#include "presentation/audio_manager.h"
#include "presentation/menu_background.h"
#include "presentation/music_selection_manager.h"
#include "presentation/popup_ui.h"
#include "presentation/press_button.h"
#include "screens/screens.h"
#include "services/android_back_mapper.h"
#include "services/assets.h"
#include "shell/audio_settings.h"
#include "shell/main_menu_ui.h"
#include "shell/settings_screen.h"
#include "shell/tutorial_screen.h"
#include "story/course_select_menu_screen.h"
#include "story/courses.h"
#include "story/medals.h"
#include "story/save.h"
#include "story/state_manager.h"

namespace dg {

namespace {
// The course lists lead back to this menu's online page.
void RouteListsBack() {
    // The callback carries Args{true}, so coming back opens the online page at once, without a
    // slide. It has to be installed before the transition to a list.
    OnlineRoutes::Install(
        [] { Screens::TransitionTo<MainMenuScreen>(MainMenuScreen::Args{true}); });
}
}  // namespace

void MainMenuScreen::Start(std::any data) {
    // Anything but Args opens the main page.
    const Args* args = std::any_cast<Args>(&data);
    // The pointer form of any_cast gives null on another type or an empty `data` instead of
    // throwing, which leaves this false.
    _toOnline = args && args->toOnline;

    MainMenuUI* ui =
        Assets::assets ? Assets::CreateUI<MainMenuUI>(Assets::assets->mainMenuUI) : nullptr;
    // Without a UI nothing is wired. `_ui` stays empty, and the later page and audio calls fall
    // through their checks.
    if (!ui) return;
    _ui = Ref<MainMenuUI>(ui);
    ui->storyButton->onClick.Add([this] { HandleStoryClick(); });
    ui->onlineButton->onClick.Add([this] { HandleOnlineClick(); });
    ui->playButton->onClick.Add([this] { HandleOnlinePlayClick(); });
    ui->audioButton->onClick.Add([this] { HandleAudioClick(); });
    ui->createButton->onClick.Add([this] { HandleOnlineCreateClick(); });
    ui->backButton->onClick.Add([this] { HandleBackClick(); });
    if (ui->settingsButton)
        ui->settingsButton->onClick.Add([] { Screens::TransitionTo<SettingsScreen>(); });
    if (ui->dailySlot) {
        // The card sits at the bottom centre of the slot. `_daily` must be set before the ToOnline
        // call further down, which refreshes the card when the menu opens on the online page.
        DailyCard* daily = DailyCard::Create(*ui->dailySlot, {0.5f, 0}, {0, 202});
        daily->beforePlay = [] { RouteListsBack(); };
        _daily = Ref<DailyCard>(daily);
    }

    // Without a state manager the progress counts as not revealed, and the two texts keep the
    // empty strings from the template.
    StateManager* s = state();
    const bool revealed = s && s->HasFlag(Save::REVEAL_CINEMATIC);
    if (s) {
        // A percentage of 37 reads "37% cleared", and 3 of 8 bosses read "3/8". Without a course
        // table the total is 0.
        ui->progressText->text =
            std::to_string(s->courseProgress.GetProgressPercentage()) + "% cleared";
        int bosses = Courses::courses ? Courses::courses->BossCount() : 0;
        ui->bossText->text =
            std::to_string(s->courseProgress.GetBossCountCleared()) + "/" + std::to_string(bosses);
    }
    const Medals::Counts medals = Medals::Count();
    // The order gold, silver, bronze must match the order of medalTexts and of the star colors in
    // the UI template.
    const int counts[3] = {medals.gold, medals.silver, medals.bronze};
    for (size_t i = 0; i < ui->medalTexts.size(); ++i)
        if (ui->medalTexts[i]) ui->medalTexts[i]->text = std::to_string(counts[i]);
    // Shown from the first medal on, so a new player's menu stays as it was.
    if (ui->medalsGroup)
        ui->medalsGroup->SetActive(medals.gold + medals.silver + medals.bronze > 0);
    // Progress stays hidden until the reveal flag is set. The medals row above follows its own
    // rule and does not wait for the flag.
    ui->progressText->node().SetActive(revealed);
    ui->bossText->node().SetActive(revealed);
    if (ui->progressGroup) ui->progressGroup->SetActive(revealed);

    MenuBackground::Show();
    ShowAudioState();
    // Placed without animation, so the menu starts on the right page instead of sliding to it.
    if (_toOnline)
        ToOnline(false);
    else
        ToMain(false);
    // The Android back key does what the back button does: it leads to the main page, also when
    // that page already shows.
    AndroidBackMapper::Map(ui, [this] { HandleBackClick(); });
    MusicSelectionManager::SignalMainMenu();
}

Routine MainMenuScreen::End() {
    if (MainMenuUI* ui = _ui.get()) ui->node().Destroy();
    _ui.reset();
    co_return;
}

void MainMenuScreen::ShowNotAvailable() {
    PopupModel model;
    model.titleText = "Coming soon";
    model.descriptionText = "This part of the game is not ready yet.";
    model.hasLeftButton = false;
    model.rightButtonText = "Ok";
    PopupUI::Show(model);
}

void MainMenuScreen::HandleStoryClick() {
    // The driving tutorial opens the story once; after it, the map.
    StateManager* s = state();
    if (s && s->HasFlag(Save::TUTORIAL))
        Screens::TransitionTo<CourseSelectMenuScreen>();
    else
        Screens::TransitionTo<TutorialScreen>();
}

void MainMenuScreen::HandleOnlineClick() {
    ToOnline(true);
}

void MainMenuScreen::HandleOnlinePlayClick() {
    // Installed before the transition, so that the list finds its way back when it opens.
    RouteListsBack();
    Screens::TransitionTo<OnlineCourseListScreen>();
}

void MainMenuScreen::HandleOnlineCreateClick() {
    // Create goes through the player's own list, which checks the course
    // limit and leads on to the editor.
    RouteListsBack();
    Screens::TransitionTo<PersonalCourseListScreen>();
}

void MainMenuScreen::HandleBackClick() {
    ToMain(true);
}

void MainMenuScreen::HandleAudioClick() {
    // The toggle comes first, since ShowAudioState reads the flag back from the state instead of
    // keeping a copy.
    AudioSettings::ToggleAudio(state());
    ShowAudioState();
}

void MainMenuScreen::ShowAudioState() {
    MainMenuUI* ui = _ui.get();
    if (!ui || !ui->audioBar) return;
    StateManager* s = state();
    // Without a state the bar is hidden, which shows audio as on.
    ui->audioBar->SetActive(s && s->HasFlag(Save::NO_AUDIO_FLAG));
}

void MainMenuScreen::ToMain(bool animated) {
    if (MainMenuUI* ui = _ui.get()) ui->ToMain(animated);
}

void MainMenuScreen::ToOnline(bool animated) {
    if (MainMenuUI* ui = _ui.get()) ui->ToOnline(animated);
    // The server is asked only once the online page shows, so a player who
    // keeps to the story never reaches it from the menu.
    if (DailyCard* daily = _daily.get()) daily->Refresh();
}

}  // namespace dg
