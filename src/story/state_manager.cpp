/*
 * Loads the listed states at construction, in the body because `_save` is initialised last, and
 * writes them back on request.
 */
#include "story/state_manager.h"

namespace dg {

StateManager* State::state = nullptr;

StateManager::StateManager(dg::Save save, bool autoComplete)
    : courseProgress(autoComplete), _states{&courseProgress}, _save(std::move(save)) {
    for (State* state : _states) state->Load(_save);
}

void StateManager::Save() {
    for (State* state : _states) state->Save(_save);
}

}  // namespace dg
