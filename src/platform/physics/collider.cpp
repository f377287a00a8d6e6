/*
 * Ties a collider's life to its scene's PhysicsWorld: creation registers it, destruction takes it
 * out, and Refresh only raises flags that the next sync acts on. A mesh collider also switches
 * between a triangle index of its own and a shared one.
 */
#include "platform/physics/collider.h"

#include "platform/node.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/triangle_index.h"
#include "platform/scene.h"

namespace dg {

Collider::~Collider() {
    // A node deleted without its destruction hook (never activated) still unlists.
    if (_world) _world->Remove(this);
}

void Collider::OnCreate() {
    if (!_world) PhysicsWorld::For(scene()).Add(this);
}

void Collider::OnDestroy() {
    if (_world) _world->Remove(this);
}

void Collider::Refresh() {
    _dirty = true;
    if (_world) _world->_structureChanged = true;
}

RigidBody* Collider::attachedBody() const {
    return node().GetBehaviourInParent<RigidBody>();
}

MeshCollider::MeshCollider()
    : Collider(ColliderKind::MESH), _index(std::make_shared<TriangleIndex>()) {}

void MeshCollider::ShareIndex(std::shared_ptr<TriangleIndex> index) {
    if (index) {
        _index = std::move(index);
        _sharedIndex = true;
    } else if (_sharedIndex) {
        _index = std::make_shared<TriangleIndex>();
        _sharedIndex = false;
    }
}

MeshCollider::~MeshCollider() {
    // Must run before the base destructor, because Remove still casts to MeshCollider and uses its
    // patches.
    if (_world) _world->Remove(this);
}

}  // namespace dg
