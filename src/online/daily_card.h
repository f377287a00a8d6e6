#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "online/leaderboard_fetch.h"
#include "online/models.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "services/lock.h"

namespace dg {

class Label;
class LeaderboardView;
class Node;
class PressButton;

// Today's course from the server's "Daily" list with the top of its board,
// and a button that plays it. It asks the server only when Refresh is
// called, so a menu that never shows it stays offline.
class DailyCard : public Behaviour {
  public:
    static constexpr int ROWS = 3;
    static constexpr const char* TAG_TEXT = "Daily course";
    static constexpr const char* LOADING_TEXT = "Loading today's course...";
    static constexpr const char* NONE_TEXT = "No daily course yet";
    static constexpr const char* OFFLINE_TEXT = "You're offline: no daily course";

    static DailyCard* Create(Node& parent, Vec2 anchor, Vec2 position);

    // Fetches the day's course and its board, unless they came already or
    // are on their way; a failed fetch is tried again on the next call.
    void Refresh();
    // Runs before the course opens (the menu routes the lists back to it).
    std::function<void()> beforePlay;
    void HandlePlayClick();

    bool loading() const { return _loading; }
    const std::optional<CourseSummaryModel>& course() const { return _course; }
    const LeaderboardFetch& fetched() const { return _fetch; }
    LeaderboardView* view() const { return _view; }
    PressButton* playButton() const { return _play; }

    DailyCard() { _hooks = 0; }
    void OnDestroy() override { _alive.reset(); }

  private:
    Routine Load();
    void ShowTitle(const std::string& name);

    LeaderboardView* _view = nullptr;
    PressButton* _play = nullptr;
    std::optional<CourseSummaryModel> _course;
    LeaderboardFetch _fetch;
    bool _loading = false;
    bool _loaded = false;
    std::shared_ptr<Lock> _lock = std::make_shared<Lock>();
    std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

}  // namespace dg
