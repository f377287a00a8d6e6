/*
 * Turns a running routine into plain fields for a snapshot and starts a matching one from them on
 * resume; the two methods must agree on which field type stands for which routine.
 */
#include <memory>

#include "driving/disappearing.h"
#include "driving/thwomp.h"
#include "platform/behaviour.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "play/piece_state.h"

namespace dg {

PieceState::RoutineFields PieceState::SaveRoutine(Scene& scene, const RoutineTask& task) {
    // A crusher starts no routine but its mark's.
    if (dynamic_cast<const driving::Thwomp*>(task.owner)) return MarkFadeState{};
    // The list entry is matched by routine id. A target that is already gone is saved as id 0.
    for (const auto& d : scene.Local<driving::DisappearingList>().items)
        if (d->routine == task.id)
            return DisappearState{d->target.get() ? d->target->id() : 0, d->startAt, d->baseScale,
                                  d->duration};
    return {};
}

// Returns false when nothing was started: empty fields, an owner that is no crusher, or a target
// missing from the restored nodes.
bool PieceState::RestartRoutine(Behaviour& owner, const RoutineFields& fields, const Ids& ids) {
    if (std::holds_alternative<MarkFadeState>(fields)) {
        auto* crusher = dynamic_cast<driving::Thwomp*>(&owner);
        return crusher && crusher->StartRoutine(crusher->FadeIn()).IsRunning();
    }
    const auto* s = std::get_if<DisappearState>(&fields);
    if (!s) return false;
    auto it = ids.nodes.find(s->target);
    if (it == ids.nodes.end()) return false;
    auto state = std::make_shared<driving::Disappearing>();
    state->target = Ref<Node>(it->second);
    state->startAt = s->startAt;
    state->baseScale = s->baseScale;
    state->duration = s->duration;
    return driving::StartDisappearing(owner, std::move(state)).IsRunning();
}

}  // namespace dg
