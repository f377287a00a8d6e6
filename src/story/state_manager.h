#pragma once
#include <string>
#include <vector>

#include "story/course_progress_state.h"
#include "story/save.h"
#include "story/state.h"

namespace dg {

// Owns the persisted game state: loads it once on construction and writes it
// back when asked. Flags are written the moment they change.
class StateManager {
  public:
    // Loads every state from `save`. `autoComplete` marks every story course cleared.
    explicit StateManager(dg::Save save, bool autoComplete = false);
    StateManager(const StateManager&) = delete;
    StateManager& operator=(const StateManager&) = delete;

    // Writes every state (today the story progress) to the store.
    void Save();

    bool HasFlag(const std::string& flag) const { return _save.HasFlag(flag); }
    void SetFlag(const std::string& flag) { _save.SetFlag(flag); }
    void SetFlag(const std::string& flag, bool value) { _save.SetFlag(flag, value); }
    void ClearFlag(const std::string& flag) { _save.ClearFlag(flag); }

    // The store access itself (the tutorial sets its flag through it).
    dg::Save& save() { return _save; }

    CourseProgressState courseProgress;

  private:
    std::vector<State*> _states;
    dg::Save _save;
};

}  // namespace dg
