/*
 * Spawns a template in the current scene and sets it moving if it has a RigidBody.
 */
#include "platform/physics/rigid_body.h"
#include "services/assets.h"

namespace dg {

Node* Assets::Fire(const Template& tmpl, Vec3 position, Vec2 direction, float speed) {
    Node* node = Scene::Current()->Instantiate(tmpl);
    node->SetWorldPosition(position);
    // A speed of 10 becomes 9 here.
    if (auto* body = node->GetBehaviour<RigidBody>())
        body->SetVelocity(direction.Normalized() * (speed * 0.9f));
    return node;
}

}  // namespace dg
