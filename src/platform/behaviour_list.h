#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dg {

class Behaviour;

// Behaviours sorted by id (creation order). Removal only blanks the entry,
// so disposing thousands of behaviours costs a search each, not a shift of
// the whole list; Compact() squeezes the blanks out between frames.
class BehaviourList {
  public:
    void Insert(Behaviour* b, uint64_t id);
    void Remove(uint64_t id);
    void Compact();
    void Clear() {
        _entries.clear();
        _live = 0;
    }
    size_t size() const { return _live; }

    // Calls f for every live behaviour in id order; stop early when f returns true.
    template <class F>
    Behaviour* FindIf(F&& f) const {
        for (const Entry& e : _entries)
            if (e.behaviour && f(e.behaviour)) return e.behaviour;
        return nullptr;
    }
    void CopyTo(std::vector<Behaviour*>& out) const {
        out.clear();
        for (const Entry& e : _entries)
            if (e.behaviour) out.push_back(e.behaviour);
    }

  private:
    struct Entry {
        uint64_t id;
        Behaviour* behaviour;
    };
    std::vector<Entry> _entries;
    size_t _live = 0;
};

}  // namespace dg
