#pragma once
#include <any>
#include <memory>

#include "platform/behaviour.h"
#include "platform/signal.h"
#include "screens/screen_manager.h"
#include "screens/screens.h"

namespace dg {

class Lock;
class StateManager;

// The top-level behaviour: creates the saved state and the screen manager,
// opens the main menu, saves on pause and quit, and answers server panics.
class Game : public Behaviour {
  public:
    Game();
    ~Game() override;

    static inline Game* game = nullptr;
    static inline StateManager* state = nullptr;

    // Development switches; off unless given on the command line.
    bool clearSave = false;
    bool autoComplete = false;
    bool noSaveOnExit = false;
    // An online course to open once the main menu stands (-1: none).
    int courseLinkId = -1;

    template <class T>
    static void TransitionTo(std::any data = {}) {
        Screens::TransitionTo<T>(std::move(data));
    }

    static void HandlePanic();
    // A headless script's "state" command, through the same save path as play:
    // "clear ID" marks a story course cleared and saves the progress,
    // "flag NAME" sets one of the saved flags.
    static void RunStateCommand(const std::string& command);
    void HandlePause();

    ScreenManager* screenManager() const { return _screenManager.get(); }

    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    std::unique_ptr<StateManager> _state;
    std::unique_ptr<ScreenManager> _screenManager;
    std::vector<std::shared_ptr<void>> _subscriptions;
    // The course link's open flow: its lock, and a token that ends with the game.
    std::shared_ptr<Lock> _linkLock;
    std::shared_ptr<const int> _alive;
};

}  // namespace dg
