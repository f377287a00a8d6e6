#include "shell/game.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "online/course_row_view.h"
#include "online/server_api.h"
#include "platform/app_events.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/window_requests.h"
#include "presentation/audio_manager.h"
#include "presentation/music_selection_manager.h"
#include "presentation/popup_ui.h"
#include "services/context.h"
#include "services/lock.h"
#include "services/player_settings.h"
#include "shell/audio_settings.h"
#include "shell/main_menu_screen.h"
#include "story/save.h"
#include "story/state_manager.h"

namespace dg {

namespace {
// A transition asked for while another runs is dropped: the link's flow
// starts once the main menu is up.
Routine OpenCourseLink(std::shared_ptr<Lock> lock, ScreenAlive alive, int courseId) {
    while (ScreenManager::locked) co_await NextFrame();
    if (!alive.expired()) OpenOnlineCourse(lock, alive, courseId);
}
}  // namespace

Game::Game() {
    _hooks = kFrameHook;
}
Game::~Game() = default;

void Game::OnStart() {
    game = this;
    Save save("test");
    if (clearSave) save.Clear();
    _state = std::make_unique<StateManager>(save, autoComplete);
    state = _state.get();
    if (autoComplete) state->SetFlag(Save::TUTORIAL);
    AudioSettings::Apply(state);
    if (PlayerSettings::Fullscreen()) WindowRequests::fullscreen = true;
    _screenManager = std::make_unique<ScreenManager>();
    Screens::manager = _screenManager.get();
    Screens::openMainMenu = [] { Screens::TransitionTo<MainMenuScreen>(); };
    _screenManager->TransitionTo<MainMenuScreen>();
    if (courseLinkId >= 0) {
        _linkLock = std::make_shared<Lock>();
        _alive = std::make_shared<const int>(0);
        Context::StartRoutine(OpenCourseLink(_linkLock, _alive, courseLinkId));
    }
    _subscriptions.push_back(ServerAPI::onPanic.Connect([] { HandlePanic(); }));
    _subscriptions.push_back(AppEvents::onQuit.Connect([this] { HandlePause(); }));
    _subscriptions.push_back(AppEvents::onFocus.Connect([this](bool) { HandlePause(); }));
    _subscriptions.push_back(AppEvents::onPause.Connect([this](bool) { HandlePause(); }));
    _subscriptions.push_back(WindowRequests::onFullscreenToggled.Connect(
        [](bool on) { PlayerSettings::SetFullscreen(on); }));
    _subscriptions.push_back(
        AppEvents::onStateCommand.Connect([](const std::string& c) { RunStateCommand(c); }));
    MusicSelectionManager::SignalOpen();
}

void Game::OnFrame() {
    if (Input::GetKeyDown(Key::Z)) Log::Error("Pause");
}

void Game::OnDestroy() {
    _subscriptions.clear();
    _alive.reset();  // a course link still opening leaves the game alone
    // The screen goes while the scene still stands: a screen that plays a
    // course takes its editor's world down with it.
    _screenManager.reset();
    if (game == this) {
        game = nullptr;
        state = nullptr;
        Screens::manager = nullptr;
        Screens::openMainMenu = nullptr;
    }
}

void Game::HandlePanic() {
    // One popup at a time, with the server's message; its "Ok" waits for a
    // running transition before it opens the main menu.
    ServerAPI::ShowPanicPopup();
}

void Game::HandlePause() {
    // `state` is null until OnStart has run and again after OnDestroy, so an early or late event
    // saves nothing.
    if (noSaveOnExit || !state) return;
    state->Save();
}

void Game::RunStateCommand(const std::string& command) {
    if (!state) return;
    std::istringstream in(command);
    std::string verb, name, rest;
    in >> verb >> name;
    // Exactly two words are accepted: "clear" alone leaves `name` empty, and in "flag A B" the B
    // is read into `rest`; both end in the warning below.
    bool ok = !name.empty() && !(in >> rest);
    if (ok && verb == "clear") {
        state->courseProgress.SetLastCourseCleared(name);
        state->Save();
    } else if (ok && verb == "flag") {
        if (std::find(std::begin(Save::FLAGS), std::end(Save::FLAGS), name) !=
            std::end(Save::FLAGS))
            state->SetFlag(name);
        else
            Log::Warning("state command: no flag named " + name);
    } else {
        Log::Warning("state command: expected \"clear ID\" or \"flag NAME\", not \"" + command +
                     "\"");
    }
}

StateManager* ScreenController::state() {
    return Game::state;
}

}  // namespace dg
