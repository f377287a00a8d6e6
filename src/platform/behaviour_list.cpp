/*
 * Keeps entries ordered by id through binary search, with _live equal to the number of entries
 * that are not blank.
 */
#include "platform/behaviour_list.h"

#include <algorithm>

namespace dg {

void BehaviourList::Insert(Behaviour* b, uint64_t id) {
    auto it = std::lower_bound(_entries.begin(), _entries.end(), id,
                               [](const Entry& e, uint64_t v) { return e.id < v; });
    if (it != _entries.end() && it->id == id) {
        // Reusing a blank entry raises the count; replacing a live one does not.
        if (!it->behaviour) ++_live;
        it->behaviour = b;
        return;
    }
    _entries.insert(it, Entry{id, b});
    ++_live;
}

void BehaviourList::Remove(uint64_t id) {
    auto it = std::lower_bound(_entries.begin(), _entries.end(), id,
                               [](const Entry& e, uint64_t v) { return e.id < v; });
    // An unknown or already blank id is ignored, so _live never drops twice for one entry.
    if (it == _entries.end() || it->id != id || !it->behaviour) return;
    it->behaviour = nullptr;
    --_live;
}

void BehaviourList::Compact() {
    if (_live == _entries.size()) return;
    std::erase_if(_entries, [](const Entry& e) { return e.behaviour == nullptr; });
}

}  // namespace dg
