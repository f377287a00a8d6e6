#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour_list.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/template.h"

namespace dg {

// The scene tree and the dispatch of lifecycle hooks, ticks and routines.
// There is one current scene; everything iterates in creation order so a
// run never depends on pointer values.
class PhysicsWorld;
class SimContext;

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The current scene of the simulation context this thread runs.
    static Scene* Current();

    Node* CreateNode(const std::string& name, Node* parent = nullptr);
    // Builds the template's subtree under `parent`; the creation hooks of all
    // its behaviours run after the whole subtree is built.
    Node* Instantiate(const Template& tmpl, Node* parent = nullptr);

    const std::vector<std::unique_ptr<Node>>& roots() const { return _roots; }

    // The first live behaviour of type T, in creation order.
    template <class T>
    T* FindFirst() const {
        Behaviour* found = _all.FindIf([](Behaviour* b) {
            return dynamic_cast<T*>(b) && b->isAlive() && b->node().activeInHierarchy();
        });
        return found ? dynamic_cast<T*>(found) : nullptr;
    }
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<T*> out;
        _all.FindIf([&](Behaviour* b) {
            if (auto* t = dynamic_cast<T*>(b); t && b->isAlive()) out.push_back(t);
            return false;
        });
        return out;
    }
    Node* FindNode(const std::string& name) const;  // first root or descendant by name
    // Every live canvas of the scene (behaviours with kCanvasListing), in
    // creation order: the UI passes walk them each frame without a search.
    const BehaviourList& canvases() const { return _canvases; }

    // Frame phases, driven by the loop.
    void RunPendingStarts();
    void PhysicsTick();
    void FrameTick();
    void StepRoutines();
    void LateTick();
    void OverlayPass();
    void FlushDestroyed();

    RoutineHandle StartRoutine(Routine routine, Behaviour* owner);
    void StopRoutinesOf(Behaviour* owner);

    // For a world snapshot: the id the next node, behaviour or routine gets,
    // and the routines in flight, in start order.
    uint64_t nextId() const { return _nextId; }
    void SetNextId(uint64_t id) { _nextId = id; }
    const std::vector<std::shared_ptr<RoutineTask>>& routines() const { return _routines; }
    // Puts the routines in the order a restored world ran them in.
    void SetRoutines(std::vector<std::shared_ptr<RoutineTask>> routines) {
        _routines = std::move(routines);
    }

    // Opens a sweep over the scene's nodes for Node::WorldMatrixInSweep; no
    // transform may change until the next one opens.
    uint64_t NewTransformSweep() { return ++_transformSweep; }

    // Counts, for tests and leak checks.
    size_t nodeCount() const { return _nodeCount; }
    size_t behaviourCount() const { return _all.size(); }
    size_t routineCount() const;
    size_t tickingCount() const { return _frame.size(); }

    // Data of one kind kept per scene (registries, caches of lookups), made on
    // first use and dropped with the scene: what would otherwise be a
    // process-wide list that two worlds share.
    template <class T>
    T& Local() {
        const size_t id = LocalId<T>();
        if (_locals.size() <= id) _locals.resize(id + 1);
        std::shared_ptr<void>& slot = _locals[id];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // While the clock holds (GameClock::Holding), the behaviours this names
    // get no ticks and their routines no steps: the world stands still
    // while the rest of the scene goes on.
    std::function<bool(const Behaviour&)> held;

    // Called once per physics tick after the behaviours' physics hooks.
    std::function<void(float dt)> physicsStep;

  private:
    friend class Node;
    static size_t NextLocalId();
    template <class T>
    static size_t LocalId() {
        static const size_t id = NextLocalId();
        return id;
    }

    friend class Behaviour;
    friend class PhysicsWorld;

    uint64_t NextId() { return ++_nextId; }
    void Register(Behaviour* b);
    void Unregister(Behaviour* b);
    void Created(Behaviour* b);
    void UpdateTicking(Behaviour* b);
    void QueueStart(Behaviour* b);
    void QueueDestroy(Node* n);
    void DeleteNode(Node* n);
    void NotifyDestroy(Node* n);
    template <class F>
    void Tick(const BehaviourList& list, F&& call, bool holdable = true);
    void CompactLists();

    SimContext* _context = nullptr;  // where this scene is (or was) current
    Scene* _previous = nullptr;
    uint64_t _nextId = 0;
    uint64_t _transformStamp = 0, _transformSweep = 0;  // Node::WorldMatrixInSweep
    size_t _nodeCount = 0;
    int _building = 0;
    std::vector<std::unique_ptr<Node>> _roots;
    BehaviourList _all;  // every behaviour, by id
    BehaviourList _frame, _physics, _late, _overlay;
    BehaviourList _canvases;
    std::vector<Behaviour*> _snapshot;
    std::vector<Behaviour*> _pendingCreate;
    std::vector<Behaviour*> _pendingStart;
    std::vector<Node*> _destroyQueue;
    std::vector<std::pair<Node*, Behaviour*>> _behaviourRemovals;
    std::vector<std::shared_ptr<RoutineTask>> _routines;
    bool _tearingDown = false;
    // The scene's own physics (see PhysicsWorld::For): nothing is shared
    // between scenes, so two of them may step on two threads.
    std::shared_ptr<PhysicsWorld> _physicsWorld;
    // Outlives the tree, which the destructor tears down first: behaviours
    // torn down with it still find theirs.
    std::vector<std::shared_ptr<void>> _locals;
};

}  // namespace dg
