#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/render/mesh.h"

namespace dg {

class PhysicsWorld;
class RigidBody;
class TriangleIndex;
}  // namespace dg

class b2Body;
class b2Fixture;

namespace dg {

enum class ColliderKind { BOX, POLYGON, MESH };

// A shape on a node that takes part in physics: it follows the node's world
// transform (or rides on the nearest RigidBody at or above the node), takes
// its layer from the node and reports events to the node's behaviours.
// Change a shape's fields, then call Refresh() so the world rebuilds it.
class Collider : public Behaviour {
  public:
    explicit Collider(ColliderKind kind) : _kind(kind) { _hooks = 0; }
    ~Collider() override;

    ColliderKind kind() const { return _kind; }

    // A trigger only reports overlaps; it never pushes.
    bool isTrigger = false;

    // Rebuilds the collider from its current fields on the next physics use.
    void Refresh();
    // Enabled, on an active node, not being destroyed.
    bool participates() const { return enabled() && isAlive() && node().activeInHierarchy(); }
    // The body it rides on, or null when it stands on its own.
    RigidBody* attachedBody() const;

    void OnCreate() override;
    void OnDestroy() override;

  protected:
    friend class PhysicsWorld;
    const ColliderKind _kind;
    PhysicsWorld* _world = nullptr;
    bool _dirty = true;
    bool _built = false;
    // The Box2D side: a fixture on the attached body, or a body of its own.
    b2Fixture* _fixture = nullptr;
    b2Body* _ownBody = nullptr;
    RigidBody* _builtOn = nullptr;
    Affine _lastWorld;  // own bodies: the transform they were placed at
    // The node's world stamp (Node::WorldMatrixInSweep) at which a sync last
    // left the collider in place; a sync at the same stamp changes nothing.
    uint64_t _restStamp = 0;
    uint32_t _buildCount = 0;
};

// A box in the node's local space: `size` across, centred at `center`. The
// depth of the size says how far it reaches along the depth axis, which the
// wheel ray reads.
class BoxCollider : public Collider {
  public:
    BoxCollider() : Collider(ColliderKind::BOX) {}
    Vec3 size{1, 1, 1};
    Vec3 center{0, 0, 0};
};

// A convex polygon of at most eight points in the node's local space, flat
// at the node's depth. Degenerate outlines are skipped with a warning.
class PolygonCollider : public Collider {
  public:
    PolygonCollider() : Collider(ColliderKind::POLYGON) {}
    std::vector<Vec2> points;
};

// A triangle mesh, answered by point queries (the wheel ray) through an index
// of its triangles; it is not a Box2D fixture. With `blocking`, the outline of
// its flat triangles also becomes solid edges that stop bodies and rays.
class MeshCollider : public Collider {
  public:
    MeshCollider();
    ~MeshCollider() override;

    std::shared_ptr<const Mesh> mesh;
    bool blocking = false;

    // The flat triangles of the last rebuild.
    const TriangleIndex& index() const { return *_index; }
    // For a mesh that nobody changes: colliders showing the same mesh share
    // one index, built by the first of them to be built. Null: an index of
    // its own. Set it again whenever `mesh` changes.
    void ShareIndex(std::shared_ptr<TriangleIndex> index);

  private:
    friend class PhysicsWorld;
    std::shared_ptr<TriangleIndex> _index;
    bool _sharedIndex = false;
    // World placement cache of the world's mesh buckets.
    Affine _worldMatrix;
    Affine _inverse;
    float _minX = 0, _minY = 0, _maxX = -1, _maxY = -1;  // world bounds
    bool _bucketed = false;
    int _b0x = 0, _b0y = 0, _b1x = -1, _b1y = -1;  // buckets it is listed in
    // Its outline's body was moved after it was built (a band that follows
    // the car): from then on the outline is in Box2D's broad phase only
    // while a body that could touch it is near (moving_outlines.cpp).
    bool _moving = false;
    // Where its outline's body stands; a body out of the broad phase is
    // moved there only when it is put back in.
    float _bodyX = 0, _bodyY = 0, _bodyAngle = 0;
    // A moving outline, once out of the broad phase, is cut into patches of
    // nearby edges, each a body of its own (all standing where the outline
    // stands), so that a body near it brings in only the edges it may reach.
    struct OutlinePatch {
        b2Body* body = nullptr;
        float minX = 0, minY = 0, maxX = 0, maxY = 0;  // its edges, in the body's frame
    };
    std::vector<OutlinePatch> _patches;
    // Every edge of the patches in the order of the uncut outline's fixtures,
    // with the patch it is in: rays outside Box2D meet them in that order.
    std::vector<std::pair<b2Fixture*, uint32_t>> _patchEdges;
};

// What a collision-begin event tells the behaviours of both nodes.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    Collider* self = nullptr;      // this node's collider
    int contactCount = 0;          // 1 or 2 points
    Vec2 points[2];
    Vec2 normal;            // from self toward the other collider
    Vec2 relativeVelocity;  // the other's velocity minus self's, at the first point
};

}  // namespace dg
