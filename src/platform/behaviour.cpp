/*
 * Passes a behaviour's enabling and routines on to its node's scene, which holds the start queue
 * and runs the routines.
 */
#include "platform/behaviour.h"

#include "platform/node.h"
#include "platform/scene.h"

namespace dg {

Behaviour::~Behaviour() = default;

Scene& Behaviour::scene() const {
    return _node->scene();
}

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (!_node) return;  // not attached yet: the flag is all there is
    Scene& s = scene();
    // A behaviour that has already started is not queued again, so OnStart runs once.
    if (enabled && _created && !_started) s.QueueStart(this);
    s.UpdateTicking(this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return scene().StartRoutine(std::move(routine), this);
}

void Behaviour::StopAllRoutines() {
    scene().StopRoutinesOf(this);
}

}  // namespace dg
