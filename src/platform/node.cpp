/*
 * Keeps the scene tree consistent while nodes are moved, switched on or off and destroyed, and
 * derives world transforms from local ones. Nodes own the tree below them; the scene holds the
 * roots, the counters and the queues for creation, start and removal. Destroying only marks a
 * subtree and queues its top. Transform fields are public, so LocalStamp finds edits by
 * comparison, and its stamps, drawn from one scene-wide counter, tell when a cached world matrix
 * is stale.
 */
#include "platform/node.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"
#include "platform/scene.h"

namespace dg {

Node::Node(Scene* scene, std::string nodeName)
    : name(std::move(nodeName)), _scene(scene), _id(scene->NextId()) {
    ++_scene->_nodeCount;
    _localStamp = ++_scene->_transformStamp;
}

// Default member destruction would take behaviours before children, the reverse of their
// declaration; the explicit clears swap that.
Node::~Node() {
    // Children go first so that the whole subtree is gone before this node.
    _children.clear();
    _behaviours.clear();
    --_scene->_nodeCount;
}

Node* Node::CreateChild(const std::string& childName) {
    return _scene->CreateNode(childName, this);
}

void Node::Attach(std::unique_ptr<Behaviour> b) {
    Behaviour* raw = b.get();
    raw->_node = this;
    raw->_id = _scene->NextId();
    _behaviours.push_back(std::move(b));
    _scene->Register(raw);
    // A behaviour added to a dying node is registered but marked destroyed at once, so it is never
    // created.
    if (_destroyRequested) {
        raw->_nodeDestroyRequested = true;
        raw->_destroyed = true;
        return;
    }
    if (!_activeInHierarchy) return;  // created when the node first becomes active
    if (_scene->_building > 0)
        _scene->_pendingCreate.push_back(raw);
    else
        _scene->Created(raw);
}

// The behaviour stays in the list, skipped by GetBehaviour, until the scene handles the removal;
// the _destroyed test prevents queuing it twice.
void Node::RemoveBehaviour(Behaviour* b) {
    if (!b || b->_node != this || b->_destroyed) return;
    b->_destroyed = true;
    _scene->UpdateTicking(b);
    _scene->_behaviourRemovals.push_back({this, b});
}

void Node::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    UpdateActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
}

void Node::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && _activeSelf;
    // Children depend on this node only through this value, so while it holds, nothing below needs
    // a visit.
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    // Index loops: hooks may add behaviours or children.
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        // A plain pointer, because a hook that adds behaviours may reallocate the vector but does
        // not move the behaviour itself.
        Behaviour* b = _behaviours[i].get();
        if (b->_destroyed) continue;
        if (now && !b->_created) {
            if (_scene->_building > 0)
                _scene->_pendingCreate.push_back(b);
            else
                _scene->Created(b);
            continue;
        }
        if (now) _scene->QueueStart(b);
        _scene->UpdateTicking(b);
    }
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->UpdateActiveInHierarchy(_activeInHierarchy);
}

bool Node::IsDescendantOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->_parent)
        if (n == ancestor) return true;
    return false;
}

void Node::SetParent(Node* newParent, bool keepWorld) {
    if (newParent == _parent) return;
    if (newParent && newParent->IsDescendantOf(this)) {
        Log::Error("node " + name + " cannot become a child of its own descendant");
        return;
    }
    // Taken before the relink, since WorldMatrix follows _parent.
    Affine world = WorldMatrix();
    auto& from = _parent ? _parent->_children : _scene->_roots;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    // The list owns the node, so erasing before this move would delete it inside its own method.
    std::unique_ptr<Node> self = std::move(*it);
    from.erase(it);
    _parent = newParent;
    _localStamp = ++_scene->_transformStamp;  // another chain above it
    (newParent ? newParent->_children : _scene->_roots).push_back(std::move(self));
    if (keepWorld) {
        Affine local = newParent ? newParent->WorldMatrix().Inverse() * world : world;
        localPosition = {local.tx, local.ty, local.tz};
        localRotation = local.RotationDegrees();
        // Mirroring goes into y through the determinant's sign: a = 2, b = c = 0, d = -3 gives sx
        // 2, det -6 and a y scale of -3.
        float sx = std::sqrt(local.a * local.a + local.b * local.b);
        float det = local.a * local.d - local.b * local.c;
        localScale = {sx, sx > 1e-12f ? det / sx : 0.0f, local.sz};
    }
    UpdateActiveInHierarchy(newParent ? newParent->_activeInHierarchy : true);
}

int Node::siblingIndex() const {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetAsLastSibling() {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    int i = siblingIndex();
    if (i >= 0) std::rotate(list.begin() + i, list.begin() + i + 1, list.end());
}

void Node::SetAsFirstSibling() {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    int i = siblingIndex();
    if (i > 0) std::rotate(list.begin(), list.begin() + i, list.begin() + i + 1);
}

Node* Node::FindChild(const std::string& childName) const {
    for (auto& c : _children)
        if (c->name == childName && !c->_destroyRequested) return c.get();
    return nullptr;
}

// For "a/b", start 0 yields "a" and start 2 yields "b"; a missing name ends the walk with nullptr.
Node* Node::Find(const std::string& path) const {
    const Node* n = this;
    size_t start = 0;
    while (n && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        n = n->FindChild(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(n);
}

Affine Node::WorldMatrix() const {
    Affine m = LocalMatrix();
    for (const Node* p = _parent; p; p = p->_parent) m = p->LocalMatrix() * m;
    return m;
}

uint64_t Node::LocalStamp() const {
    if (localRotation != _cachedRotation) {
        _cachedRotation = localRotation;
        _cachedCos = std::cos(localRotation * kDeg2Rad);
        _cachedSin = std::sin(localRotation * kDeg2Rad);
    }
    // Bits, not values: -0 and 0 (or two NaNs) may compose differently.
    static_assert(sizeof(Vec3) == 3 * sizeof(uint32_t));
    uint32_t now[8];
    std::memcpy(now, &localPosition, sizeof(Vec3));
    std::memcpy(now + 3, &localScale, sizeof(Vec3));
    std::memcpy(now + 6, &_cachedCos, sizeof(float));
    std::memcpy(now + 7, &_cachedSin, sizeof(float));
    // The cosine and sine words catch rotation changes that the test above can miss: LocalMatrix
    // may already have refreshed _cachedRotation without taking a new stamp.
    if (std::memcmp(now, _seen, sizeof now) != 0) {
        std::copy(now, now + 8, _seen);
        _localStamp = ++_scene->_transformStamp;
    }
    return _localStamp;
}

// Runs at a node's first look in a sweep and climbs until it meets a node already seen. Own stamp
// 5 under a parent's 9 gives 9, so a world matrix stamped 7 is remade. Sweep 0 would match a fresh
// node's initial _sweep and skip this.
uint64_t Node::FirstChainStamp(uint64_t sweep) const {
    uint64_t newest = LocalStamp();
    if (_parent) newest = std::max(newest, _parent->ChainStamp(sweep));
    _sweep = sweep;
    _sweepStamp = newest;
    return newest;
}

void Node::RemakeWorld() const {
    _world = WorldMatrix();
    // The counter is no lower than any stamp up the chain, and a later change takes a higher one,
    // so the matrix turns stale only after a change.
    _worldStamp = _scene->_transformStamp;
}

Vec3 Node::WorldPosition() const {
    if (!_parent) return localPosition;
    return _parent->WorldMatrix().Apply(localPosition);
}

void Node::SetWorldPosition(Vec3 p) {
    localPosition = _parent ? _parent->WorldMatrix().Inverse().Apply(p) : p;
}

float Node::WorldRotation() const {
    float r = localRotation;
    for (const Node* p = _parent; p; p = p->_parent) r += p->localRotation;
    return r;
}

// Rotations add up along the chain without wrapping: a target of 90 under parents of 30 and 15
// stores 45.
void Node::SetWorldRotation(float degrees) {
    localRotation = degrees - (_parent ? _parent->WorldRotation() : 0.0f);
}

Vec3 Node::LossyScale() const {
    Vec3 s = localScale;
    for (const Node* p = _parent; p; p = p->_parent)
        s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

void Node::Destroy() {
    if (_destroyRequested) return;
    // The whole subtree is marked now, but only its top is queued, since deleting a node deletes
    // its children.
    MarkDestroyRequested();
    _scene->QueueDestroy(this);
}

void Node::MarkDestroyRequested() {
    _destroyRequested = true;
    for (auto& b : _behaviours) b->_nodeDestroyRequested = true;
    for (auto& b : _behaviours) _scene->UpdateTicking(b.get());
    for (auto& c : _children) c->MarkDestroyRequested();
}

}  // namespace dg
