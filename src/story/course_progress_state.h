#pragma once
#include <string>
#include <string_view>

#include "course/string_list_stream.h"
#include "story/course_progress_type.h"
#include "story/state.h"

namespace dg {

class Courses;
struct CourseTile;

// The player's story progress: which courses are cleared, and from that,
// which are locked, visible or open. Reads the registered Courses table.
class CourseProgressState : public State {
  public:
    // With `autoComplete`, loading marks every story course cleared.
    explicit CourseProgressState(bool autoComplete = false) : _autoComplete(autoComplete) {}

    // Keeps the stored ids of courses on the map, each once. Stored ids that
    // the current data lacks are kept aside and written back on save: they
    // count for nothing until their course is back.
    void Load(dg::Save& save) override;
    void Save(dg::Save& save) override;

    const StringList& GetCoursesCleared() const { return _coursesCleared; }
    int GetBossCountCleared() const;
    // Cleared share of the courses on the map, 0 to 100, truncated.
    int GetProgressPercentage() const;
    CourseProgressType GetCourseProgress(std::string_view id) const;
    bool CanCompleteCourse(std::string_view id) const;

    void SetLastCourseCleared(const std::string& id);
    void SetLastCourseRun(const std::string& id);
    // Empties the one-slot mailbox of the last course played.
    std::string AcknowledgeLastCourse(bool& firstClear);

  private:
    bool _IsNextToCleared(const CourseTile& tile) const;
    bool IsCleared(std::string_view id) const;
    bool RevealSeen() const;

    StringList _coursesCleared;
    std::string _lastCourseClearedId;
    bool _firstClear = false;
    StringList _absentCleared;  // stored clears of courses not in the current data
    bool _autoComplete;
    dg::Save* _save = nullptr;
};

}  // namespace dg
