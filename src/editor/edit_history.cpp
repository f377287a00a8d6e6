/*
 * Keeps undo and redo as lists of cell differences against one full copy of the course, _base.
 * Record compares the incoming course with that copy, stores old and new values, then makes the
 * incoming course the new copy. Undo and Redo replay a step on _base in either direction and hand
 * out the result, so it has to stay at the point between the two stacks.
 */
#include "editor/edit_history.h"

#include <optional>

namespace dg {

namespace {

Grid* GridOf(CourseModel& m, EditHistory::Layer layer) {
    auto grid = [](std::optional<Grid>& g) { return g ? &*g : nullptr; };
    switch (layer) {
        case EditHistory::GROUND:
            return m.groundLayer && m.groundLayer->ids ? &*m.groundLayer->ids : nullptr;
        case EditHistory::ABOVE:
            return m.aboveLayer && m.aboveLayer->ids ? &*m.aboveLayer->ids : nullptr;
        case EditHistory::RAIL:
            return grid(m.railLayer);
        case EditHistory::CLAMP:
            return grid(m.railClamp);
    }
    return nullptr;
}

}  // namespace

void EditHistory::Reset(const CourseModel& course) {
    _base = course;
    _undo.clear();
    _redo.clear();
    ++_version;
}

bool EditHistory::Record(const CourseModel& course) {
    Step step;
    CourseModel next = course;
    for (Layer layer : {GROUND, ABOVE, RAIL, CLAMP}) {
        Grid* a = GridOf(_base, layer);
        Grid* b = GridOf(next, layer);
        if (!b) continue;
        if (!a || a->Width() != b->Width() || a->Height() != b->Height()) {
            // A course of another shape: nothing to measure against.
            Reset(course);
            // Unlike the false below, this one comes after the history was emptied and the version
            // moved on.
            return false;
        }
        const int32_t* pa = a->data();
        const int32_t* pb = b->data();
        const int h = b->Height();
        // Cells run column by column: with a height of 10, index 23 becomes x 2, y 3.
        for (size_t i = 0, n = b->CellCount(); i < n; ++i)
            if (pa[i] != pb[i])
                step.cells.push_back({layer, static_cast<int16_t>(i / h),
                                      static_cast<int16_t>(i % h), pa[i], pb[i]});
    }
    step.durationBefore = _base.duration;
    step.durationAfter = next.duration;
    step.fightBefore = _base.isFight;
    step.fightAfter = next.isFight;
    if (step.cells.empty() && step.durationBefore == step.durationAfter &&
        step.fightBefore == step.fightAfter)
        return false;
    _base = std::move(next);
    _undo.push_back(std::move(step));
    // Undo and redo only pass steps between the stacks, and a new step empties the redo side, so
    // this cap bounds both together at 256.
    if (_undo.size() > MAX_STEPS) _undo.pop_front();
    _redo.clear();
    ++_version;
    return true;
}

void EditHistory::Apply(const Step& step, bool forward) {
    for (const CellChange& c : step.cells)
        if (Grid* g = GridOf(_base, c.layer)) (*g)(c.x, c.y) = forward ? c.after : c.before;
    _base.duration = forward ? step.durationAfter : step.durationBefore;
    _base.isFight = forward ? step.fightAfter : step.fightBefore;
}

// A template because the undo side is a deque, which drops its oldest step cheaply, and the redo
// side a vector. An empty `from` leaves `out` and the version untouched.
template <class From, class To>
bool EditHistory::Move(From& from, To& to, bool forward, CourseModel& out) {
    if (from.empty()) return false;
    Step step = std::move(from.back());
    from.pop_back();
    Apply(step, forward);
    to.push_back(std::move(step));
    ++_version;
    out = _base;
    return true;
}

bool EditHistory::Undo(CourseModel& out) {
    return Move(_undo, _redo, false, out);
}

bool EditHistory::Redo(CourseModel& out) {
    return Move(_redo, _undo, true, out);
}

size_t EditHistory::cellCount() const {
    size_t n = 0;
    for (const Step& s : _undo) n += s.cells.size();
    for (const Step& s : _redo) n += s.cells.size();
    return n;
}

}  // namespace dg
