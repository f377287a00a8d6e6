#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/physics/collider.h"

class b2World;
class b2RayCastCallback;
struct b2Vec2;
struct b2AABB;

namespace dg {

class Scene;
class Collider;
class MeshCollider;
class RigidBody;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
};

// One collider under a point, and the depth at which a ray along the depth
// axis meets it there.
struct PointHit {
    Collider* collider = nullptr;
    float depth = 0;     // world z of the surface met
    float distance = 0;  // |depth - origin z|
};

// Which physics layers touch each other. Shared by every world; everything
// collides with everything until told otherwise.
class LayerMatrix {
  public:
    static void SetCollision(int a, int b, bool collide);
    static bool Collides(int a, int b);
    // The layers that collide with `a`, one bit each.
    static unsigned Row(int a);
    static void Reset();
};

// The physics of one scene: Box2D in the plane (no gravity) for bodies,
// boxes, polygons and the outlines of blocking meshes, and our own bucketed
// index of mesh colliders for point queries. It lives as long as its scene
// and steps in the scene's physics hook.
class PhysicsWorld {
  public:
    // The scene's world, made and hooked into its physics step on first use.
    static PhysicsWorld& For(Scene& scene);
    // The scene's world when it has one.
    static PhysicsWorld* Find(const Scene& scene);
    ~PhysicsWorld();

    // One fixed step: bring bodies to their nodes, simulate, write the
    // moving bodies back and deliver the contact events of the step.
    void Step(float dt);
    // Brings every collider and body to its node's current transform
    // (queries do it themselves once per frame).
    void SyncTransforms();

    // The first collider a ray in the plane meets, on the layers of `mask`.
    std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, float maxDistance, unsigned mask,
                                      bool hitTriggers = true);
    // Every collider on the layers of `mask` whose shape covers `point`.
    std::vector<PointHit> QueryPoint(Vec3 point, unsigned mask, bool hitTriggers = true);
    // The wheel ray: the collider first met from `origin` along +depth, else
    // the first met along -depth.
    std::optional<PointHit> WheelRay(Vec3 origin, unsigned mask, bool hitTriggers = true);

    // For a world snapshot: the contact events found but not yet delivered
    // (a query between two steps finds them), by collider id; the pairs of
    // colliders (ids, lower first) whose contact has begun and not ended;
    // and a world brought to restored transforms, where every contact
    // touches as it did in the world the state came from, and the events
    // that waited there wait again.
    using ColliderPair = std::pair<uint64_t, uint64_t>;
    struct PendingContact {
        uint64_t a = 0, b = 0;
        bool trigger = false;
        Collision hit;  // as seen from a, its colliders unset
    };
    size_t pendingEventCount() const;
    std::vector<PendingContact> PendingContacts() const;
    std::vector<ColliderPair> TouchingPairs() const;
    void SettleRestoredContacts(const std::vector<ColliderPair>& touching,
                                const std::vector<PendingContact>& pending);

    // Counts, for leak checks.
    size_t bodyCount() const;  // Box2D bodies
    size_t colliderCount() const { return _colliders.size(); }
    size_t meshColliderCount() const { return _meshes.size(); }
    size_t rigidBodyCount() const { return _bodies.size(); }

    // Box2D is reached only from the physics layer's own sources.
    b2World& box2d() { return *_world; }

  private:
    friend class Collider;
    friend class MeshCollider;
    friend class RigidBody;
    struct Events;
    explicit PhysicsWorld(Scene& scene);

    void Add(Collider* c);
    void Remove(Collider* c);
    void Add(RigidBody* b);
    void Remove(RigidBody* b);

    void Build(Collider* c);
    void Unbuild(Collider* c);
    void BuildBody(RigidBody* b);
    void UnbuildBody(RigidBody* b);
    void SyncCollider(Collider* c);
    void SyncMesh(MeshCollider* m);
    void Unbucket(MeshCollider* m);
    void DeliverEvents();
    void SyncIfStale();
    // Moving outlines (moving_outlines.cpp): listed on their first move, put
    // in or taken out of the broad phase by the bodies near them, and met by
    // rays outside Box2D while they are out of it.
    void MoveOutline(MeshCollider* m, float x, float y, float radians);
    void PlaceMovingOutlines();
    void CutIntoPatches(MeshCollider* m);
    void RaycastParkedOutlines(b2RayCastCallback& callback, const b2Vec2& from, const b2Vec2& to,
                               unsigned mask) const;
    static b2AABB BoundsOf(const MeshCollider& m);

    Scene* _scene;
    std::unique_ptr<b2World> _world;
    std::unique_ptr<Events> _events;
    std::vector<Collider*> _colliders;  // by id: creation order
    std::vector<MeshCollider*> _meshes;
    std::vector<RigidBody*> _bodies;
    std::vector<MeshCollider*> _movingOutlines;  // by id
    std::unordered_map<uint64_t, std::vector<MeshCollider*>> _buckets;
    int64_t _syncedFrame = -1;
    double _syncedTime = -1;
    bool _structureChanged = true;
    bool _stepping = false;
    uint64_t _sweep = 0;  // the scene's transform sweep the colliders sync in
};

// A scene's physics, for gameplay code: a behaviour asks its own scene's,
// never whichever scene is current.
class Physics {
  public:
    static std::optional<RaycastHit> Raycast(Scene& scene, Vec2 origin, Vec2 direction,
                                             float maxDistance, unsigned mask);
    static std::optional<PointHit> WheelRay(Scene& scene, Vec3 origin, unsigned mask);
    static std::vector<PointHit> QueryPoint(Scene& scene, Vec3 point, unsigned mask);
    static constexpr unsigned ALL_LAYERS = 0xFFFFFFFFu;
};

}  // namespace dg
