/*
 * Holds the ids of the cleared courses and works out the rest on demand from that list, the
 * Courses table and the reveal flag, so no lock state is stored that could disagree with them.
 * Load splits the saved ids by whether the table knows them, and Save joins them again. After a
 * run, one of the SetLast methods leaves the course id in a slot that AcknowledgeLastCourse
 * empties. A clear changes memory only; it reaches the save when Save is called.
 */
#include "story/course_progress_state.h"

#include <algorithm>

#include "services/analytics.h"
#include "story/courses.h"
#include "story/save.h"

namespace dg {

namespace {

bool Contains(const StringList& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

void CourseProgressState::Load(dg::Save& save) {
    // RevealSeen reads through this pointer later, so the save must outlive this state. Before the
    // first Load the reveal counts as not seen.
    _save = &save;
    _coursesCleared.clear();
    _absentCleared.clear();
    const Courses* courses = Courses::courses;
    StringList stored = save.LoadProgress().value_or(StringList{});
    for (std::string& id : stored) {
        if (Contains(_coursesCleared, id) || Contains(_absentCleared, id)) continue;
        // The table must be registered before loading; without it each id lands among the absent
        // ones.
        if (courses && courses->Get(id))
            _coursesCleared.push_back(std::move(id));
        else
            _absentCleared.push_back(std::move(id));
    }
    if (_autoComplete && courses) {
        // Only the list of known courses is replaced; the absent ids are still written back.
        _coursesCleared.clear();
        for (const CourseTile& tile : courses->Tiles()) {
            if (tile.course && !Contains(_coursesCleared, tile.course->id))
                _coursesCleared.push_back(tile.course->id);
        }
    }
}

void CourseProgressState::Save(dg::Save& save) {
    StringList all = _coursesCleared;
    all.insert(all.end(), _absentCleared.begin(), _absentCleared.end());
    save.SaveProgress(all);
}

bool CourseProgressState::IsCleared(std::string_view id) const {
    return Contains(_coursesCleared, id);
}

bool CourseProgressState::RevealSeen() const {
    return _save && _save->HasFlag(dg::Save::REVEAL_CINEMATIC);
}

int CourseProgressState::GetBossCountCleared() const {
    const Courses* courses = Courses::courses;
    if (!courses) return 0;
    int count = 0;
    for (const std::string& id : _coursesCleared) {
        const CourseTile* tile = courses->Get(id);
        if (tile && tile->course->isFight && !tile->isFinal) ++count;
    }
    return count;
}

int CourseProgressState::GetProgressPercentage() const {
    const Courses* courses = Courses::courses;
    if (!courses) return 0;
    auto withCourse = std::count_if(courses->Tiles().begin(), courses->Tiles().end(),
                                    [](const CourseTile& tile) { return tile.course != nullptr; });
    // No story courses yet: nothing to have progressed through.
    if (withCourse == 0) return 0;
    double share =
        static_cast<double>(_coursesCleared.size()) * 100.0 / static_cast<double>(withCourse);
    // Truncation keeps 100 for a full clear: 199 of 200 gives 99. The cap matters because
    // SetLastCourseCleared adds an id without checking that it is on the map.
    return static_cast<int>(std::min(share, 100.0));
}

bool CourseProgressState::_IsNextToCleared(const CourseTile& tile) const {
    // Uses the table without a null check, so call this only once a tile has been found in it.
    for (const CourseTile* neighbour : Courses::courses->GetNeighbours(tile.x, tile.y)) {
        if (neighbour->course && IsCleared(neighbour->course->id)) return true;
    }
    return false;
}

CourseProgressType CourseProgressState::GetCourseProgress(std::string_view id) const {
    if (IsCleared(id)) return CourseProgressType::CLEARED;
    const Courses* courses = Courses::courses;
    const CourseTile* tile = courses ? courses->Get(id) : nullptr;
    if (!tile) return CourseProgressType::LOCKED;
    if (_IsNextToCleared(*tile) || tile->isUnlockedAtStart) {
        if (!tile->isFinal) return CourseProgressType::UNLOCKED;
        // The final course stays open until the map is revealed; after the
        // reveal it waits for every other boss.
        if (GetBossCountCleared() >= courses->BossCount() || !RevealSeen())
            return CourseProgressType::UNLOCKED;
    }
    // Also reached by a final course that waits for bosses: with the reveal seen and 3 of 4
    // beaten, a final that is a fight is visible but locked.
    return tile->course->isFight ? CourseProgressType::LOCKED_VISIBLE : CourseProgressType::LOCKED;
}

bool CourseProgressState::CanCompleteCourse(std::string_view id) const {
    CourseProgressType progress = GetCourseProgress(id);
    // A cleared course stays playable.
    return progress == CourseProgressType::UNLOCKED || progress == CourseProgressType::CLEARED;
}

void CourseProgressState::SetLastCourseCleared(const std::string& id) {
    _firstClear = false;
    _lastCourseClearedId = id;
    if (IsCleared(id)) return;
    _firstClear = true;
    _coursesCleared.push_back(id);
    // Otherwise Save would write the id twice.
    std::erase(_absentCleared, id);
    // Counted after the push, so the very first clear sends "Level_Cleared_1".
    Analytics::Track("Level_Cleared_" + std::to_string(_coursesCleared.size()));
}

// For a run that adds no clear; it replaces an id still waiting in the slot.
void CourseProgressState::SetLastCourseRun(const std::string& id) {
    _firstClear = false;
    _lastCourseClearedId = id;
}

std::string CourseProgressState::AcknowledgeLastCourse(bool& firstClear) {
    std::string id = std::move(_lastCourseClearedId);
    firstClear = _firstClear;
    // A moved-from string has no guaranteed content; clearing it makes a second call return an
    // empty id.
    _lastCourseClearedId.clear();
    _firstClear = false;
    return id;
}

}  // namespace dg
