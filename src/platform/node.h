#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace dg {

class Scene;

// A scene-tree node: transform, children and behaviours. A node owns its
// children and its behaviours; destruction is deferred to the end of the frame.
class Node {
  public:
    // First, with what the sweeps read of a node: they touch fewer lines.
    Vec3 localPosition;
    float localRotation = 0;  // degrees about the depth axis, counter-clockwise
    Vec3 localScale{1, 1, 1};
    int layer = 0;  // physics layer index (see Layers)

  private:
    Node* _parent = nullptr;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyRequested = false;
    mutable float _cachedRotation = 0, _cachedCos = 1, _cachedSin = 0;
    // The sweep cache. The fields are public, so a change is seen by
    // comparing them with the copy the cached matrices were made from.
    mutable uint32_t _seen[8] = {};                // bits of position, scale, cos and sin
    mutable uint64_t _localStamp = 0;              // when they (or the parent) last changed
    mutable uint64_t _sweep = 0, _sweepStamp = 0;  // the newest stamp up the chain
    mutable uint64_t _worldStamp = 0;              // when _world was made (0: never)
    mutable Affine _world;

  public:
    std::string name;
    std::string tag;

    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Scene& scene() const { return *_scene; }
    uint64_t id() const { return _id; }
    const LifeToken& lifeToken() const { return _life; }

    // Hierarchy.
    Node* parent() const { return _parent; }
    const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
    int childCount() const { return static_cast<int>(_children.size()); }
    Node* child(int i) const { return _children[i].get(); }
    Node* CreateChild(const std::string& childName);
    // A child placed at `at`, turned by `rotation` degrees: how templates lay out parts.
    Node* CreateChild(const std::string& childName, Vec3 at, float rotation = 0) {
        Node* c = CreateChild(childName);
        c->localPosition = at;
        c->localRotation = rotation;
        return c;
    }
    // Moves the node under `newParent` (nullptr: a scene root). With
    // `keepWorld` its world transform is kept, else its local one.
    void SetParent(Node* newParent, bool keepWorld = true);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    int siblingIndex() const;
    Node* FindChild(const std::string& childName) const;  // direct children
    Node* Find(const std::string& path) const;            // "a/b/c" below this node
    bool IsDescendantOf(const Node* ancestor) const;

    // Active flag.
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // Behaviours.
    template <class T, class... Args>
    T* AddBehaviour(Args&&... args) {
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = b.get();
        Attach(std::move(b));
        return raw;
    }
    template <class T>
    T* GetBehaviour() const {
        for (auto& b : _behaviours)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !b->_destroyed) return t;
        return nullptr;
    }
    template <class T>
    T* GetBehaviourInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetBehaviour<T>()) return t;
        for (auto& c : _children)
            if (auto* t = c->GetBehaviourInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetBehavioursInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto& b : _behaviours)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !b->_destroyed) out.push_back(t);
        for (auto& c : _children) c->GetBehavioursInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetBehaviourInParent() const {
        for (const Node* n = this; n; n = n->_parent)
            if (auto* t = n->GetBehaviour<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return _behaviours; }
    void RemoveBehaviour(Behaviour* b);  // deferred to the end of the frame

    // Transforms.
    Affine LocalMatrix() const {
        // World matrices are composed often (physics sync, drawing); the
        // trigonometry is redone only when the rotation changed.
        if (localRotation != _cachedRotation) {
            _cachedRotation = localRotation;
            _cachedCos = std::cos(localRotation * kDeg2Rad);
            _cachedSin = std::sin(localRotation * kDeg2Rad);
        }
        return Affine::Compose(localPosition, _cachedCos, _cachedSin, localScale);
    }
    Affine WorldMatrix() const;
    // The world matrix during a sweep of the scene in which no transform
    // changes (`Scene::NewTransformSweep`): kept from one sweep to the next
    // while neither this node nor one above it changed, each node looked at
    // once a sweep. The same stamp means the same matrix, to the bit.
    struct SweptWorld {
        Affine matrix;
        uint64_t stamp;
    };
    SweptWorld WorldMatrixInSweep(uint64_t sweep) const {
        const uint64_t stamp = WorldStampInSweep(sweep);
        return {_world, stamp};
    }
    // The stamp alone, for callers that look at the matrix only when it
    // moved (`SweptMatrix`, valid until the next change).
    uint64_t WorldStampInSweep(uint64_t sweep) const {
        const uint64_t newest = ChainStamp(sweep);  // first: it takes in what the fields hold
        if (_worldStamp == 0 || newest > _worldStamp) RemakeWorld();
        return _worldStamp;
    }
    const Affine& SweptMatrix() const { return _world; }
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    float WorldRotation() const;
    void SetWorldRotation(float degrees);
    Vec3 LossyScale() const;
    Vec2 TransformPoint(Vec2 local) const { return WorldMatrix().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return WorldMatrix().Inverse().Apply(world); }
    Vec2 Up() const { return WorldMatrix().ApplyVector({0, 1}).Normalized(); }
    Vec2 Right() const { return WorldMatrix().ApplyVector({1, 0}).Normalized(); }

    // Deferred destruction: the node leaves the scene at the end of the frame.
    void Destroy();
    bool destroyRequested() const { return _destroyRequested; }
    // Not deleted and not about to be.
    bool isAlive() const { return !_destroyRequested; }

  private:
    friend class Scene;
    friend class Behaviour;
    Node(Scene* scene, std::string name);
    void Attach(std::unique_ptr<Behaviour> b);
    void UpdateActiveInHierarchy(bool parentActive);
    void MarkDestroyRequested();

    Scene* _scene;
    uint64_t _id;
    uint64_t LocalStamp() const;
    // Most looks in a sweep come back to a node already seen in it.
    uint64_t ChainStamp(uint64_t sweep) const {
        return _sweep == sweep ? _sweepStamp : FirstChainStamp(sweep);
    }
    uint64_t FirstChainStamp(uint64_t sweep) const;
    void RemakeWorld() const;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Behaviour>> _behaviours;
    bool _deleting = false;      // unregistered, leaves its parent's list this round
    bool _sweepPending = false;  // some child of this node is leaving
    LifeToken _life = NewLifeToken();
};

}  // namespace dg
