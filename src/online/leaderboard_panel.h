#pragma once
#include <functional>
#include <string>

#include "online/leaderboard_fetch.h"
#include "platform/behaviour.h"
#include "platform/routine.h"

namespace dg {

class LeaderboardView;
class Node;
class PressButton;

// A course's whole board over the list it was opened from: a dimmed screen,
// the card with the ten fastest and the player's own line, and Close and
// Play under it. It says so while it loads, when nobody has a time yet and
// when the server cannot be reached.
class LeaderboardPanel : public Behaviour {
  public:
    static constexpr int ROWS = 10;

    static LeaderboardPanel* Create(Node& parent);
    LeaderboardPanel() { _hooks = 0; }

    // Shows the board of `courseId` under the title `courseName`; `play`
    // opens the course (the panel closes first).
    void Open(int courseId, const std::string& courseName, std::function<void()> play);
    void Close();
    bool open() const;
    bool loading() const { return _loading; }
    int courseId() const { return _courseId; }

    LeaderboardView* view() const { return _view; }
    PressButton* closeButton() const { return _close; }
    PressButton* playButton() const { return _play; }
    const LeaderboardFetch& fetched() const { return _fetch; }

  private:
    Routine Load(int courseId);

    LeaderboardView* _view = nullptr;
    PressButton* _close = nullptr;
    PressButton* _play = nullptr;
    std::function<void()> _onPlay;
    LeaderboardFetch _fetch;
    RoutineHandle _load;
    int _courseId = -1;
    bool _loading = false;
};

}  // namespace dg
