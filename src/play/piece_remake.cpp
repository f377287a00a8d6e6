#include "driving/laser.h"
#include "platform/node.h"
#include "platform/physics/rigid_body.h"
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

Behaviour* PieceState::Restock(Node& node, const Fields& fields) {
    const auto* s = std::get_if<BodyState>(&fields);
    if (!s) return nullptr;
    auto* body = node.AddBehaviour<RigidBody>();
    body->type = s->dynamic ? BodyType::DYNAMIC : BodyType::KINEMATIC;
    body->mass = s->mass;
    body->linearDamping = s->linearDamping;
    body->angularDamping = s->angularDamping;
    body->fixedRotation = s->fixedRotation;
    body->continuous = s->continuous;
    return body;
}

}  // namespace dg
