#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "course/course_model.h"

namespace dg {

// The editor's undo and redo: each step holds only the cells it changed
// (and the limit and fight flag when they changed), measured against the
// course as last recorded.
class EditHistory {
  public:
    static constexpr size_t MAX_STEPS = 256;

    enum Layer : uint8_t { GROUND, ABOVE, RAIL, CLAMP };
    struct CellChange {
        Layer layer;
        int16_t x, y;
        int32_t before, after;
    };
    struct Step {
        std::vector<CellChange> cells;
        int durationBefore = 0, durationAfter = 0;
        bool fightBefore = false, fightAfter = false;
    };

    // Starts over from `course`, forgetting every step.
    void Reset(const CourseModel& course);
    // One step from the last recorded course to `course`, when they differ;
    // a new step drops what could be redone. Returns whether it recorded.
    bool Record(const CourseModel& course);

    bool CanUndo() const { return !_undo.empty(); }
    bool CanRedo() const { return !_redo.empty(); }
    // The course one step back (or forward); false when there is none.
    bool Undo(CourseModel& out);
    bool Redo(CourseModel& out);

    size_t undoCount() const { return _undo.size(); }
    size_t redoCount() const { return _redo.size(); }
    // The cells every kept step holds, for the memory they take.
    size_t cellCount() const;
    const CourseModel& current() const { return _base; }
    // Moves on with every change of the history (a reset, a step, an undo
    // or a redo), so a watcher can tell that the course changed.
    uint64_t version() const { return _version; }

  private:
    void Apply(const Step& step, bool forward);
    // Takes the last step of `from`, applies it and keeps it in `to`.
    template <class From, class To>
    bool Move(From& from, To& to, bool forward, CourseModel& out);

    CourseModel _base;
    std::deque<Step> _undo;
    std::vector<Step> _redo;
    uint64_t _version = 0;
};

}  // namespace dg
