#include "driving/laser.h"
#include "platform/node.h"
#include "play/piece_state.h"

namespace dg {

Node* PieceState::Remake(const Fields& fields, const Ids& ids) {
    // A beam fired while playing: made by its turret's call, so that its
    // node and behaviours take their ids in the same order.
    if (const auto* s = std::get_if<LaserState>(&fields); s && !s->maintain) {
        auto it = ids.nodes.find(s->origin);
        if (it == ids.nodes.end()) return nullptr;
        driving::Laser* laser =
            driving::Laser::Create(*it->second, s->direction, s->length, s->color, false);
        return &laser->node();
    }
    return nullptr;
}

}  // namespace dg
