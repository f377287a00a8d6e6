#pragma once
#include <functional>
#include <string>

#include "course/run_file.h"
#include "online/leaderboard_models.h"
#include "platform/behaviour.h"
#include "platform/routine.h"

namespace dg {

class CourseEditor;
class LeaderboardView;
class Node;
class PressButton;

// The online success summary's leaderboard: the course's top times, where
// the run just won would rank (the server checks it when the player leaves)
// and "Race the best", which fetches the top run to race as a ghost.
class OnlineSummaryBoard : public Behaviour {
  public:
    static OnlineSummaryBoard* Attach(CourseEditor& editor, Node& uiRoot, int courseId);

    // A won run of `timeMs`: fetch the board and show it with the summary.
    void RunWon(int timeMs);
    // The top run, decoded, and its player's name.
    std::function<void(Run run, const std::string& username)> onRaceBest;

    OnlineSummaryBoard() { _hooks = kFrameHook; }
    void OnFrame() override;

    LeaderboardView* view() const { return _view; }
    PressButton* raceBestButton() const { return _raceBest; }
    bool shown() const { return _shown; }
    // The board last fetched (none until it came).
    const std::optional<LeaderboardModel>& board() const { return _board; }

  private:
    Routine FetchBoard(int timeMs);
    Routine FetchBest();

    CourseEditor* _editor = nullptr;
    int _courseId = -1;
    int _playerId = 0;
    LeaderboardView* _view = nullptr;
    PressButton* _raceBest = nullptr;
    std::optional<LeaderboardModel> _board;
    bool _fetchingBest = false;
    bool _shown = false;
};

}  // namespace dg
