#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/template.h"

namespace dg {

class CourseRowView;
class ICourseRowViewDelegate;
class InputField;
class Label;
class Node;
class PressButton;
class RotatingArrow;
class ScrollRect;
class VerticalLayoutGroup;

// What the list interface asks its screen.
class ICourseListUIDelegate {
  public:
    virtual ~ICourseListUIDelegate() = default;
    virtual std::string GetTitleText() = 0;
    virtual void HandleBackClick() = 0;
    virtual void HandleCreateClick() = 0;
    virtual void HandleScrollToBottom() = 0;
    virtual bool EnableCreateButton() = 0;
    virtual bool Dropdown() = 0;
    virtual void HandleSelectOption(const std::string& option) = 0;
    virtual void HandleUsernameChange() = 0;
    // The retry button of the offline state.
    virtual void HandleRetryClick() {}
    // A share code typed on the list.
    virtual void HandleShareCode(const std::string&) {}
};

// The interface both course lists share: title, user name, query dropdown,
// the rows, and the offline state.
class CourseListUI : public Behaviour {
  public:
    static constexpr float DROPDOWN_PADDING = 80;

    Label* titleText = nullptr;
    Node* congratulationGO = nullptr;
    PressButton* backButton = nullptr;
    PressButton* createButton = nullptr;
    Node* createGO = nullptr;
    Node* courseListSpinner = nullptr;
    ScrollRect* courseScroll = nullptr;
    VerticalLayoutGroup* courseGroup = nullptr;
    Node* courseContainer = nullptr;
    Template courseTemplate;
    Node* usernameSpinner = nullptr;
    Label* usernameText = nullptr;
    InputField* usernameField = nullptr;
    PressButton* editUsernameButton = nullptr;
    PressButton* confirmUsernameButton = nullptr;
    RotatingArrow* optionArrow = nullptr;
    Label* optionText = nullptr;
    PressButton* optionButton = nullptr;
    Node* optionContainer = nullptr;
    Template optionTemplate;
    // No server, or a page the server would not give: says so, with a retry button.
    static constexpr const char* OFFLINE_TITLE = "You're offline";
    static constexpr const char* OFFLINE_TEXT = "The course server can't be reached right now.";
    Node* offlineGO = nullptr;
    Label* offlineTitle = nullptr;
    Label* offlineText = nullptr;
    // Why the server refused a user name (empty when it did not).
    Label* usernameError = nullptr;
    PressButton* retryButton = nullptr;
    // Beside the dropdown: a share code to play.
    InputField* codeField = nullptr;
    PressButton* codeButton = nullptr;

    CourseListUI() { _hooks = kFrameHook; }

    static Template Template_();

    void Setup(ICourseListUIDelegate* delegate);
    CourseRowView* AddCourse(std::shared_ptr<ICourseRowViewDelegate> rowDelegate);
    void ClearCourses();
    void SetupDropdown(const std::string& current, const std::vector<std::string>& names);
    int CourseCount() const { return _count; }
    // The rows on screen that are not on their way out.
    std::vector<CourseRowView*> Rows() const;

    Routine RefreshUsername();
    void HandleEditUsernameClick();
    void HandleConfirmUsernameClick();
    void HandleOptionClick();
    void HandleDropdownOptionClick(const std::string& name);
    void ShowOffline(bool offline);
    void ShowProblem(const std::string& title, const std::string& text);
    void HandleCodeClick();

    const std::map<std::string, PressButton*>& dropdownOptions() const { return _dropdownOptions; }
    bool showingOptions() const { return _showingOptions; }

    void OnFrame() override;

  private:
    Routine _SendUsername(std::string name);

    ICourseListUIDelegate* _delegate = nullptr;
    std::map<std::string, PressButton*> _dropdownOptions;
    bool _showingOptions = false;
    int _count = 0;
    std::vector<std::shared_ptr<void>> _subscriptions;
};

}  // namespace dg
