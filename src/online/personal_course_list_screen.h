/*
 * Keeps the state of a course list that has no dropdown and no further pages, so the scroll and
 * option events are left empty. What the player may do next depends on _loaded, _offline and _lock
 * together.
 */
#pragma once
#include <memory>
#include <string>

#include "online/course_list_ui.h"
#include "online/course_provider.h"
#include "platform/ref.h"
#include "screens/screen_controller.h"
#include "services/lock.h"

namespace dg {

// The player's own courses, with create, edit, play and delete.
class PersonalCourseListScreen : public ScreenController, public ICourseListUIDelegate {
  public:
    static constexpr const char* LIMIT_TITLE = "Course Limit";
    // The 15 is written out here, while HandleCreateClick compares with
    // ServerCalls::MAX_COURSE_COUNT_PER_PLAYER; a change to that constant needs this text changed
    // too.
    static constexpr const char* LIMIT_TEXT =
        "You can't make more than 15 courses, delete one to make a new one";

    void Start(std::any data) override;
    Routine End() override;
    std::string TypeName() const override { return "PersonalCourseListScreen"; }

    std::string GetTitleText() override { return "Collection"; }
    void HandleBackClick() override;
    // Opens the editor for a new course, unless the player already has as
    // many courses as the server keeps.
    void HandleCreateClick() override;
    void HandleScrollToBottom() override {}
    bool EnableCreateButton() override { return true; }
    bool Dropdown() override { return false; }
    void HandleSelectOption(const std::string&) override {}
    void HandleUsernameChange() override;
    void HandleRetryClick() override;

    void LoadCourses();

    CourseListUI* ui() const { return _ui.get(); }
    Lock& lock() { return *_lock; }
    bool loaded() const { return _loaded; }

  private:
    Routine _LoadCourses(std::shared_ptr<CourseProvider> provider);
    void ShowLimitPopup();

    std::shared_ptr<Lock> _lock = std::make_shared<Lock>();
    Ref<CourseListUI> _ui;
    std::shared_ptr<CourseProvider> _provider;
    // Set by the first successful load and not cleared afterwards; during a reload it is the held
    // lock that makes HandleCreateClick refuse.
    bool _loaded = false;
    // Lets HandleCreateClick go ahead although no list has loaded.
    bool _offline = false;
    std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

}  // namespace dg
