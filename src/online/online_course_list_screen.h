#pragma once
#include <memory>
#include <string>
#include <vector>

#include "online/course_list_ui.h"
#include "online/course_provider.h"
#include "platform/ref.h"
#include "screens/screen_controller.h"
#include "services/lock.h"

namespace dg {

class LeaderboardPanel;
class OnlineCourseRowViewDelegate;

// The courses of a query the player picks, page by page.
class OnlineCourseListScreen : public ScreenController, public ICourseListUIDelegate {
  public:
    static constexpr int COURSE_PER_REQUEST = 15;
    static constexpr int MAX_COURSE_COUNT = 80;

    void Start(std::any data) override;
    Routine End() override;
    std::string TypeName() const override { return "OnlineCourseListScreen"; }

    std::string GetTitleText() override { return "Online"; }
    void HandleBackClick() override;
    void HandleCreateClick() override {}
    void HandleScrollToBottom() override { LoadCourses(); }
    bool EnableCreateButton() override { return false; }
    bool Dropdown() override { return true; }
    void HandleSelectOption(const std::string& option) override;
    void HandleUsernameChange() override;
    void HandleRetryClick() override;
    // Plays the course of a typed share code; a code that is none is cleared.
    void HandleShareCode(const std::string& code) override;

    void InitialSetup();
    void ResetProvider(const std::string& option);
    void LoadCourses();

    CourseListUI* ui() const { return _ui.get(); }
    const std::string& option() const { return _option; }
    bool noMoreCourses() const { return _noMoreCourses; }
    bool offline() const { return _offline; }
    // A page or the query list was refused or failed: nothing more is asked
    // for until Retry or the player's next choice.
    bool failed() const { return _failed; }
    static constexpr const char* FAILED_TITLE = "Something went wrong";
    static constexpr const char* FAILED_TEXT = "The courses couldn't be loaded.";
    static constexpr const char* NO_QUERIES_TEXT = "The server has no course lists right now.";
    Lock& lock() { return *_lock; }
    // The board a row's button opened over the list.
    LeaderboardPanel* board() const { return _board.get(); }
    void OpenBoard(OnlineCourseRowViewDelegate& row);

  private:
    Routine _InitialSetup();
    Routine _LoadCourses(std::shared_ptr<CourseProvider> provider);

    std::vector<std::string> _queryTypes;
    std::shared_ptr<Lock> _lock = std::make_shared<Lock>();
    Ref<CourseListUI> _ui;
    Ref<LeaderboardPanel> _board;
    std::shared_ptr<CourseProvider> _provider;
    bool _noMoreCourses = false;
    std::string _option;
    bool _offline = false;
    bool _failed = false;
    // The running load, so that a replaced query's page stops at once.
    RoutineHandle _load;
    void ShowFailure(const std::string& text, bool slow);
    std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

}  // namespace dg
