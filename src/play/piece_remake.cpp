#include "driving/laser.h"
#include "driving/thwomp.h"
#include "platform/node.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "play/piece_state.h"
#include "services/assets.h"

namespace dg {

Node* PieceState::Remake(const std::vector<const Fields*>& fields, const Ids& ids) {
    for (const Fields* f : fields) {
        // A beam fired while playing: made by its turret's call, so that its
        // node and behaviours take their ids in the same order.
        if (const auto* s = std::get_if<LaserState>(f); s && !s->maintain) {
            auto it = ids.nodes.find(s->origin);
            if (it == ids.nodes.end()) return nullptr;
            driving::Laser* laser =
                driving::Laser::Create(*it->second, s->direction, s->length, s->color, false);
            return &laser->node();
        }
        // A shot: built from its template as a turret fires it; where it
        // flies and how fast come with the rest of the snapshot.
        if (const auto* s = std::get_if<ShotState>(f)) {
            if (!Assets::assets) return nullptr;
            const Template& shot = s->missile ? Assets::assets->missile : Assets::assets->bullet;
            return shot ? Scene::Current()->Instantiate(shot) : nullptr;
        }
    }
    return nullptr;
}

bool PieceState::Unmoor(Node& node, const std::vector<const Fields*>& fields) {
    auto* crusher = node.GetBehaviour<driving::Thwomp>();
    if (!crusher || crusher->_moving) return false;
    for (const Fields* f : fields)
        if (const auto* s = std::get_if<CrusherState>(f); s && s->moving) {
            crusher->Unmoor();
            return true;
        }
    return false;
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
