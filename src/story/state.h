#pragma once

namespace dg {

class Save;
class StateManager;

// A piece of game state that is loaded once at start and written back on demand.
class State {
  public:
    virtual ~State() = default;
    virtual void Load(dg::Save& save) = 0;
    virtual void Save(dg::Save& save) = 0;

    // The process-wide manager; the game sets it once it has created it.
    static StateManager* state;
};

}  // namespace dg
