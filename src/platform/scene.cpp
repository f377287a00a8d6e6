/*
 * Owns the node tree and drives its behaviours from creation through start and ticks to
 * destruction. A created behaviour is queued for its start; once started, UpdateTicking enters it
 * in the lists of the phases it hooks, and each phase walks a snapshot of its list. Physics, frame
 * and late ticks run pending starts first. Destruction is only queued during a frame, and
 * FlushDestroyed later runs the hooks, unlists the behaviours and frees the nodes, so raw pointers
 * held by the lists stay good in between.
 */
#include "platform/scene.h"

#include <algorithm>
#include <atomic>

#include "platform/game_clock.h"
#include "platform/log.h"
#include "platform/sim_context.h"

namespace dg {

Scene* Scene::Current() {
    return SimContext::Current().scene;
}

size_t Scene::NextLocalId() {
    static std::atomic<size_t> next{0};
    return next++;
}

// Scenes nest: a new one becomes current in its context and remembers the one before, which the
// destructor puts back if this scene is still the current one.
Scene::Scene() : _context(&SimContext::Current()), _previous(_context->scene) {
    _context->scene = this;
}

Scene::~Scene() {
    _tearingDown = true;
    // Routine frames may hold references into the tree: end them first.
    for (auto& t : _routines) {
        t->finished = true;
        t->routine = Routine();
    }
    _routines.clear();
    // The destroy hooks run while the lists and the whole tree still stand, so a hook can still
    // look up other nodes and behaviours.
    for (auto& r : _roots) NotifyDestroy(r.get());
    _frame.Clear();
    _physics.Clear();
    _late.Clear();
    _overlay.Clear();
    _canvases.Clear();
    _pendingCreate.clear();
    _pendingStart.clear();
    _all.Clear();
    _roots.clear();
    _physicsWorld.reset();  // after the colliders, which unlist themselves from it
    if (_context->scene == this) _context->scene = _previous;
}

Node* Scene::CreateNode(const std::string& name, Node* parent) {
    std::unique_ptr<Node> node(new Node(this, name));
    Node* raw = node.get();
    raw->_parent = parent;
    raw->_activeInHierarchy = parent ? parent->_activeInHierarchy : true;
    // A node made under a doomed parent is doomed from birth, because it will be deleted along
    // with that parent.
    raw->_destroyRequested = parent && parent->_destroyRequested;
    (parent ? parent->_children : _roots).push_back(std::move(node));
    return raw;
}

Node* Scene::Instantiate(const Template& tmpl, Node* parent) {
    // Counts nested calls: a template whose build function instantiates another raises this to 2,
    // and only the outermost call, back at 0, runs the creation hooks.
    ++_building;
    Node* root = CreateNode(tmpl.name.empty() ? std::string("Node") : tmpl.name, parent);
    if (tmpl.build) tmpl.build(*root);
    if (--_building == 0) {
        std::vector<Behaviour*> batch;
        // Swapped out first, so hooks that instantiate more fill and drain a fresh queue without
        // disturbing this loop.
        batch.swap(_pendingCreate);
        for (Behaviour* b : batch)
            if (!b->_created && !b->_destroyed && b->node().activeInHierarchy()) Created(b);
    }
    return root;
}

// Depth-first, parents before children. Pushing in reverse makes the first sibling pop first:
// roots A (with children B, C) and D are visited as A, B, C, D.
Node* Scene::FindNode(const std::string& name) const {
    std::vector<Node*> stack;
    for (auto it = _roots.rbegin(); it != _roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->name == name && !n->destroyRequested()) return n;
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

void Scene::Register(Behaviour* b) {
    _all.Insert(b, b->_id);
    if (b->_hooks & kCanvasListing) _canvases.Insert(b, b->_id);
}

// Must run before the behaviour is freed, since the lists and queues hold raw pointers to it.
void Scene::Unregister(Behaviour* b) {
    if (b->_ticking) {
        b->_ticking = false;
        _frame.Remove(b->_id);
        _physics.Remove(b->_id);
        _late.Remove(b->_id);
        _overlay.Remove(b->_id);
    }
    _all.Remove(b->_id);
    if (b->_hooks & kCanvasListing) _canvases.Remove(b->_id);
    // Only queued behaviours can be in these lists: skip the search otherwise.
    // A queued start leaves a blank behind: disposing many unstarted behaviours stays linear.
    if (b->_startQueued && b->_pendingIndex < _pendingStart.size() &&
        _pendingStart[b->_pendingIndex] == b)
        _pendingStart[b->_pendingIndex] = nullptr;
    if (!b->_created) std::erase(_pendingCreate, b);
}

void Scene::Created(Behaviour* b) {
    // Set before the hook, and needed by QueueStart, which refuses behaviours that are not created
    // yet.
    b->_created = true;
    b->OnCreate();
    QueueStart(b);
}

void Scene::QueueStart(Behaviour* b) {
    if (b->_started || b->_startQueued || !b->_created || !b->_enabled || !b->isAlive() ||
        !b->node().activeInHierarchy())
        return;
    b->_startQueued = true;
    // The remembered index lets Unregister blank this entry without a search.
    b->_pendingIndex = _pendingStart.size();
    _pendingStart.push_back(b);
}

void Scene::RunPendingStarts() {
    // Starts may create nodes that queue more starts; run them all.
    for (size_t i = 0; i < _pendingStart.size(); ++i) {
        Behaviour* b = _pendingStart[i];
        if (!b) continue;
        // Cleared before the checks, so a behaviour skipped here because it is disabled or
        // inactive can be queued again later.
        b->_startQueued = false;
        if (b->_started || !b->_enabled || !b->isAlive() || !b->node().activeInHierarchy())
            continue;
        // Set before the hook so it cannot be queued a second time, and because UpdateTicking lets
        // only started behaviours tick.
        b->_started = true;
        b->OnStart();
        UpdateTicking(b);
    }
    _pendingStart.clear();
}

// Brings list membership in line with the current state, so it can be called after any change.
// With no change it returns early, which keeps each insertion paired with one removal.
void Scene::UpdateTicking(Behaviour* b) {
    bool should = b->_started && b->_enabled && !b->_destroyed && b->_node->activeInHierarchy() &&
                  !b->_node->destroyRequested();
    if (should == b->_ticking) return;
    b->_ticking = should;
    unsigned h = b->_hooks;
    auto apply = [&](BehaviourList& list, unsigned bit) {
        if (!(h & bit)) return;
        if (should)
            list.Insert(b, b->_id);
        else
            list.Remove(b->_id);
    };
    apply(_frame, kFrameHook);
    apply(_physics, kPhysicsHook);
    apply(_late, kLateHook);
    apply(_overlay, kOverlayHook);
}

template <class F>
void Scene::Tick(const BehaviourList& list, F&& call, bool holdable) {
    // Behaviours are deleted only at the end of the frame, so a snapshot
    // stays valid while hooks enable, disable or create others.
    std::vector<Behaviour*> snapshot;
    // Borrows the member's storage to save an allocation per tick. A tick nested inside a hook
    // finds the member empty and cannot overwrite this snapshot.
    snapshot.swap(_snapshot);
    list.CopyTo(snapshot);
    const bool holding = holdable && held && GameClock::Holding();
    // The flag is tested again for each entry, since an earlier hook in this pass may have
    // disabled a later behaviour.
    for (Behaviour* b : snapshot)
        if (b->_ticking && !(holding && held(*b))) call(b);
    snapshot.swap(_snapshot);
}

void Scene::PhysicsTick() {
    // Starts run before the physics flag goes up, so start hooks do not run as part of the physics
    // step.
    RunPendingStarts();
    GameClock::SetInPhysics(true);
    Tick(_physics, [](Behaviour* b) { b->OnPhysics(); });
    if (physicsStep) physicsStep(GameClock::FixedDeltaTime());
    GameClock::SetInPhysics(false);
}

void Scene::FrameTick() {
    RunPendingStarts();
    Tick(_frame, [](Behaviour* b) { b->OnFrame(); });
}

void Scene::LateTick() {
    RunPendingStarts();
    Tick(_late, [](Behaviour* b) { b->OnLateFrame(); });
}

void Scene::OverlayPass() {
    // A held world is still drawn.
    Tick(
        _overlay, [](Behaviour* b) { b->OnOverlay(); }, false);
}

RoutineHandle Scene::StartRoutine(Routine routine, Behaviour* owner) {
    if (!routine.valid()) return {};
    if (owner && !owner->isAlive()) {
        Log::Warning("a routine was started on a behaviour that is being destroyed");
        return {};
    }
    auto task = std::make_shared<RoutineTask>();
    task->routine = std::move(routine);
    task->owner = owner;
    task->id = NextId();
    // Listed before its first step, so that a StopRoutinesOf call made by the routine itself finds
    // it. As the task is marked running, that stop only sets a flag, which is acted on below.
    _routines.push_back(task);
    // The first step runs at once, inside the call.
    task->running = true;
    task->routine.StepFirst();
    task->running = false;
    if (task->routine.done() || task->stopRequested) {
        // The finished task stays in the list until the next StepRoutines sweeps it out.
        task->finished = true;
        task->routine = Routine();
    }
    return RoutineHandle(task);
}

void Scene::StepRoutines() {
    size_t count = _routines.size();  // routines started now had their first step
    const bool holding = held && GameClock::Holding();
    for (size_t i = 0; i < count; ++i) {
        // Holds its own reference: a step may start routines, and the growing vector would move
        // the element.
        std::shared_ptr<RoutineTask> task = _routines[i];
        if (task->finished) continue;
        if (task->owner && !task->owner->isAlive()) continue;
        // Routines without an owner go on even while the clock holds.
        if (holding && task->owner && held(*task->owner)) continue;
        task->running = true;
        bool done = task->routine.Step();
        task->running = false;
        if (done || task->stopRequested) {
            task->finished = true;
            task->routine = Routine();
        }
    }
    std::erase_if(_routines, [](const std::shared_ptr<RoutineTask>& t) { return t->finished; });
}

void Scene::StopRoutinesOf(Behaviour* owner) {
    for (auto& t : _routines)
        if (t->owner == owner && !t->finished) RoutineHandle(t).Stop();
}

size_t Scene::routineCount() const {
    size_t n = 0;
    for (auto& t : _routines) n += !t->finished;
    return n;
}

void Scene::QueueDestroy(Node* n) {
    _destroyQueue.push_back(n);
}

// Parents hear before their children. The loops go by index and reread the size because a hook may
// add behaviours or nodes.
void Scene::NotifyDestroy(Node* n) {
    for (size_t i = 0; i < n->_behaviours.size(); ++i) {
        Behaviour* b = n->_behaviours[i].get();
        if (b->_created) b->OnDestroy();
        b->_created = false;  // OnDestroy once only
    }
    for (size_t i = 0; i < n->_children.size(); ++i) NotifyDestroy(n->_children[i].get());
}

void Scene::DeleteNode(Node* n) {
    // Unregisters the subtree now; the node leaves its parent's list in one
    // sweep per parent (see FlushDestroyed), so mass destruction stays linear.
    std::vector<Node*> stack{n};
    while (!stack.empty()) {
        Node* x = stack.back();
        stack.pop_back();
        for (auto& b : x->_behaviours) {
            if (!_routines.empty()) StopRoutinesOf(b.get());
            Unregister(b.get());
        }
        for (auto& c : x->_children) stack.push_back(c.get());
    }
    n->_deleting = true;
}

void Scene::CompactLists() {
    _all.Compact();
    _frame.Compact();
    _physics.Compact();
    _late.Compact();
    _overlay.Compact();
    _canvases.Compact();
}

void Scene::FlushDestroyed() {
    // Destruction hooks may destroy more; a few rounds settle it.
    for (int round = 0; round < 64 && (!_destroyQueue.empty() || !_behaviourRemovals.empty());
         ++round) {
        auto removals = std::move(_behaviourRemovals);
        _behaviourRemovals.clear();
        for (auto& removal : removals) {
            Node* node = removal.first;
            Behaviour* b = removal.second;
            if (node->_destroyRequested) continue;  // goes with its node
            if (b->_created) b->OnDestroy();
            StopRoutinesOf(b);
            Unregister(b);
            // This frees the behaviour, so its hook, its routines and its list entries must be
            // dealt with first.
            std::erase_if(node->_behaviours, [&](auto& p) { return p.get() == b; });
        }
        std::vector<Node*> queue;
        queue.swap(_destroyQueue);
        std::vector<Node*> tops;  // the queue holds no duplicates: Destroy guards it
        for (Node* n : queue) {
            // Keeps only the topmost doomed nodes: with a node and its grandchild both queued, the
            // grandchild is dropped here, as it is notified and deleted through the node.
            bool underDoomed = false;
            for (Node* p = n->_parent; p && !underDoomed; p = p->_parent)
                underDoomed = p->_destroyRequested;
            if (!underDoomed) tops.push_back(n);
        }
        for (Node* n : tops) NotifyDestroy(n);
        // Nodes queued by the hooks above under one of `tops` go with it.
        if (!_destroyQueue.empty())
            std::erase_if(_destroyQueue, [&](Node* q) {
                for (Node* p = q->_parent; p; p = p->_parent)
                    if (std::find(tops.begin(), tops.end(), p) != tops.end()) return true;
                return false;
            });
        std::vector<Node*> parents;
        for (Node* n : tops) {
            DeleteNode(n);
            // The flag lists a parent once however many children it loses: 100 doomed siblings
            // cost one sweep. Roots have no parent to flag, so null may be listed repeatedly and
            // rootsSwept skips the repeats.
            if (!n->_parent || !n->_parent->_sweepPending) {
                if (n->_parent) n->_parent->_sweepPending = true;
                parents.push_back(n->_parent);
            }
        }
        bool rootsSwept = false;
        for (Node* p : parents) {
            if (!p && rootsSwept) continue;
            auto& list = p ? p->_children : _roots;
            // Erasing the owning pointer frees the node and its whole subtree, which DeleteNode
            // has already unregistered.
            std::erase_if(list, [](const std::unique_ptr<Node>& c) { return c->_deleting; });
            if (p)
                p->_sweepPending = false;
            else
                rootsSwept = true;
        }
    }
    CompactLists();
}

}  // namespace dg
