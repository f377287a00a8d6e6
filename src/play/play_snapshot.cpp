/*
 * Copies a play session into plain data and brings a session back to that point, either a new one
 * or the one already playing. Ids tie the two worlds together: both hand them out in the same
 * order up to the first frame, so what was there then is matched by id and what came later is made
 * again under its old id. Restore first settles which nodes and behaviours exist, then starts the
 * new ones, then writes saved values over them, then the clock, routines, counters and contacts.
 * Each stage needs the one before.
 */
#include "play/play_snapshot.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "course/halo_effect.h"
#include "driving/car.h"
#include "platform/loop.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"
#include "play/per_class.h"
#include "play/piece_state.h"
#include "play/run_player.h"

namespace dg {

struct PlaySnapshot::Data {
    struct NodeState {
        uint64_t id = 0, parent = 0;
        Vec3 position;
        float rotation = 0;
        Vec3 scale;
        bool active = true;
        int layer = 0;
        // Only drawn (skid marks, halos): a world nobody draws may lack it.
        bool visual = false;
    };
    struct BehaviourState {
        uint64_t id = 0, node = 0;
        bool enabled = true, started = false;
        PieceState::Fields fields;
    };
    // Tells where a routine stands by its leaf wait and when that ends. The position in the
    // routine's code isn't saved, so RestoreRoutines has to find or start a matching one.
    struct RoutineState {
        uint64_t id = 0;
        Routine::Wait wait = Routine::Wait::None;
        double resumeAt = 0;
        uint64_t owner = 0;  // behaviour id, 0: the scene's
        PieceState::RoutineFields fields;
    };

    SessionStart start;
    uint64_t courseId = 0;
    int frames = 0, tapAt = -1;
    PointerSample last;
    std::optional<std::pair<PointerSample, float>> first;
    bool tappedAtBuild = false;

    PlayWorld::Phase phase = PlayWorld::Phase::Empty;
    RunRules rules;
    float endTimeLeft = 0;
    bool pauseBodiesPending = false;
    RunRecorder recorder;

    ClockState clock;
    InputState input;
    ScreenState screen;
    Random random;
    double accumulator = 0;
    uint64_t nextId = 0;

    std::vector<NodeState> nodes;  // parents before children
    std::vector<BehaviourState> behaviours;
    std::vector<RoutineState> routines;
    std::vector<PhysicsWorld::ColliderPair> touching;
    std::vector<PhysicsWorld::PendingContact> pendingContacts;
};

int PlaySnapshot::frame() const {
    return _data->frames;
}

namespace {

// Visits a node before its children. When f returns false the subtree is left out, but the walk
// goes on with the siblings. f must not add or remove children, as the loop stands on the live
// list.
template <class F>
void Walk(Node& n, F&& f) {
    if (!f(n)) return;
    for (const auto& c : n.children()) Walk(*c, f);
}

template <class F>
void WalkScene(Scene& scene, F&& f) {
    for (const auto& root : scene.roots()) Walk(*root, f);
}

// True when the node and everything below it carry nothing but sprite renderers and halo effects;
// one collider deep down makes the whole branch count as more than drawn. A bare node with neither
// behaviours nor children counts as visual.
bool Visual(const Node& n) {
    for (const auto& b : n.behaviours())
        if (!PerClass(*b, [](const Behaviour& x) {
                return dynamic_cast<const SpriteRenderer*>(&x) ||
                       dynamic_cast<const HaloEffect*>(&x);
            }))
            return false;
    for (const auto& c : n.children())
        if (!Visual(*c)) return false;
    return true;
}

bool Refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// Writes values relative to the parent, so the node must hang under its saved parent by then.
// Active state and layer need more than an assignment and are handled in Restore.
void Place(Node& n, const PlaySnapshot::Data::NodeState& s) {
    n.localPosition = s.position;
    n.localRotation = s.rotation;
    n.localScale = s.scale;
}

// Brings the routines in flight to the snapshot's, in its order: those of
// the build by id; those that pieces made again started just now by their
// owner; those that keep their state in data (a piece disappearing)
// started again. Ids past `firstFrameNextId` were handed out after the
// first frame, which a world restored in place may have spent otherwise.
bool RestoreRoutines(Scene& scene, const PlaySnapshot::Data& d,
                     const std::unordered_set<uint64_t>& made, uint64_t firstFrameNextId,
                     const PieceState::Ids& ids, std::string* why) {
    // A routine ends up in one of three places: owned by a behaviour made in this restore, known
    // from the build by id, or of no use. The owner is checked first, since the ids of new
    // routines say nothing about the saved ones.
    std::unordered_map<uint64_t, std::shared_ptr<RoutineTask>> byId;
    std::unordered_map<uint64_t, std::vector<std::shared_ptr<RoutineTask>>> byOwner;
    std::vector<std::shared_ptr<RoutineTask>> unused;
    for (const auto& task : scene.routines()) {
        if (task->finished) continue;
        if (task->owner && made.count(task->owner->id()))
            byOwner[task->owner->id()].push_back(task);
        else if (task->id <= firstFrameNextId)
            byId[task->id] = task;
        else
            unused.push_back(task);
    }
    std::vector<std::shared_ptr<RoutineTask>> order;
    // For example, saved routine 120 of behaviour 90, which was made again, isn't in byId; it
    // takes the first task waiting under owner 90, whose own id might be 305, and that task is
    // then renamed 120. Several routines of one owner are paired in the order they stand in the
    // lists.
    for (const PlaySnapshot::Data::RoutineState& r : d.routines) {
        std::shared_ptr<RoutineTask> task;
        if (auto it = byId.find(r.id); it != byId.end()) {
            task = std::move(it->second);
            byId.erase(it);
        } else if (auto mine = byOwner.find(r.owner);
                   mine != byOwner.end() && !mine->second.empty()) {
            task = mine->second.front();
            mine->second.erase(mine->second.begin());
        } else if (auto owner = ids.behaviours.find(r.owner);
                   owner != ids.behaviours.end() &&
                   PieceState::RestartRoutine(*owner->second, r.fields, ids)) {
            // Counts on RestartRoutine having added its task at the end of the scene's list.
            task = scene.routines().back();
        } else {
            return Refuse(why, "a routine started while playing");
        }
        // The kind of wait is the one check that the routine found stands where the saved one did;
        // the resume time is then simply overwritten.
        if (task->routine.leafWait() != r.wait) return Refuse(why, "a routine waits otherwise");
        task->id = r.id;
        task->routine.SetLeafResumeAt(r.resumeAt);
        order.push_back(std::move(task));
    }
    for (auto& [id, task] : byId) unused.push_back(task);
    for (auto& [owner, tasks] : byOwner) unused.insert(unused.end(), tasks.begin(), tasks.end());
    for (auto& task : unused) RoutineHandle(task).Stop();
    scene.SetRoutines(std::move(order));
    return true;
}

}  // namespace

// Returns nothing, with a reason in why, when the session isn't ready or at a moment that can't be
// brought back: a node about to be destroyed or a routine waiting on another.
std::optional<PlaySnapshot> PlaySession::Save(std::string* why) const {
    if (!_ready) {
        Refuse(why, "the session cannot play");
        return std::nullopt;
    }
    PlayWorld::Enter enter(*_world);
    Scene& scene = _world->scene();
    auto d = std::make_shared<PlaySnapshot::Data>();
    d->start = _start;
    d->courseId = _courseId;
    d->frames = _frames;
    d->tapAt = _tapAt;
    d->last = _last;
    d->first = _first;
    d->tappedAtBuild = _tappedAtBuild;
    d->phase = _world->_phase;
    d->rules = _world->_rules;
    d->endTimeLeft = _world->_endTimeLeft;
    d->pauseBodiesPending = _world->_pauseBodiesPending;
    d->recorder = _world->_recorder;
    const SimContext& context = _world->context();
    d->clock = context.clock;
    d->input = context.input;
    d->screen = context.screen;
    d->random = context.random;
    d->accumulator = _world->loop()->accumulator();
    d->nextId = scene.nextId();

    if (const PhysicsWorld* physics = PhysicsWorld::Find(scene)) {
        d->touching = physics->TouchingPairs();
        d->pendingContacts = physics->PendingContacts();
    }
    std::string refused;
    WalkScene(scene, [&](Node& n) {
        if (!refused.empty()) return false;
        if (n.destroyRequested()) {
            refused = "a node is being destroyed";
            return false;
        }
        PlaySnapshot::Data::NodeState s;
        s.id = n.id();
        s.parent = n.parent() ? n.parent()->id() : 0;
        s.position = n.localPosition;
        s.rotation = n.localRotation;
        s.scale = n.localScale;
        s.active = n.activeSelf();
        s.layer = n.layer;
        s.visual = Visual(n);
        d->nodes.push_back(s);
        for (const auto& b : n.behaviours()) {
            d->behaviours.push_back(
                {b->id(), n.id(), b->enabled(), b->started(), PieceState::Save(*b)});
        }
        return true;
    });
    if (!refused.empty()) {
        Refuse(why, refused);
        return std::nullopt;
    }
    for (const auto& task : scene.routines()) {
        if (task->finished) continue;
        const Routine::Wait wait = task->routine.leafWait();
        if (wait == Routine::Wait::Child) {
            Refuse(why, "a routine waits for another");
            return std::nullopt;
        }
        d->routines.push_back({task->id, wait, task->routine.leafResumeAt(),
                               task->owner ? task->owner->id() : 0,
                               PieceState::SaveRoutine(scene, *task)});
    }
    return PlaySnapshot(std::move(d));
}

// Builds the course anew from the saved start, then restores over it. On a refusal the
// half-restored session is dropped and the caller gets null.
std::unique_ptr<PlaySession> PlaySession::Resume(const CourseModel& course,
                                                 const PlaySnapshot& snapshot, std::string* why) {
    auto session = std::make_unique<PlaySession>(course, snapshot.data().start);
    if (!session->ready()) {
        Refuse(why, session->error());
        return nullptr;
    }
    if (session->courseId() != snapshot.data().courseId) {
        Refuse(why, "the snapshot was taken on another course");
        return nullptr;
    }
    if (!session->Restore(snapshot, true, why)) return nullptr;
    return session;
}

bool PlaySession::RestoreInPlace(const PlaySnapshot& snapshot, std::string* why) {
    const PlaySnapshot::Data& d = snapshot.data();
    if (!_ready || d.courseId != _courseId || d.start.seed != _start.seed ||
        d.start.screenWidth != _start.screenWidth || d.start.mouse != _start.mouse)
        return Refuse(why, "the snapshot was taken on another course or start");
    // No first frame is replayed here, so both runs must have had the same one. How far they went
    // since is free: a session at frame 500 can go back to frame 300 of the same start.
    if (_frames < 1 || d.frames < 1 || _first != d.first || _tappedAtBuild != d.tappedAtBuild)
        return Refuse(why, "the session did not start as the snapshot's did");
    return Restore(snapshot, false, why);
}

bool PlaySession::Restore(const PlaySnapshot& snapshot, bool fresh, std::string* why) {
    const PlaySnapshot::Data& d = snapshot.data();
    // The first frame is played for real: every piece starts as it did
    // (their starts read the clock, start routines and take ids).
    if (fresh && d.tappedAtBuild) TapNow();
    if (fresh && d.frames >= 1) {
        if (!d.first) return Refuse(why, "the snapshot lacks its first frame");
        Frame(d.first->first, d.first->second);
    }
    PlayWorld::Enter enter(*_world);
    Scene& scene = _world->scene();

    std::unordered_map<uint64_t, const PlaySnapshot::Data::NodeState*> liveNodes;
    for (const auto& n : d.nodes) liveNodes[n.id] = &n;
    std::unordered_set<uint64_t> liveBehaviours;
    for (const auto& b : d.behaviours) liveBehaviours.insert(b.id);

    // What went in the saved world goes here too.
    std::vector<Node*> gone;
    std::vector<std::pair<Node*, Behaviour*>> removed;
    // Pieces made while playing are made again: in place, one may stand
    // under an id that the snapshot's world gave to another piece.
    WalkScene(scene, [&](Node& n) {
        // With 200 as the last id of the first frame, node 150 stays if the snapshot lists it,
        // while node 230 goes even if the snapshot has a 230, and that one is made again below.
        // Returning false leaves the children to go with their parent.
        if (!liveNodes.count(n.id()) || n.id() > _firstFrameNextId) {
            gone.push_back(&n);
            return false;
        }
        for (const auto& b : n.behaviours())
            if (!liveBehaviours.count(b->id())) removed.emplace_back(&n, b.get());
        return true;
    });
    // Done after the walk, which stands on the lists these calls change, and flushed before the id
    // tables are built so that they name what stays.
    for (Node* n : gone) n->Destroy();
    for (auto& [n, b] : removed) n->RemoveBehaviour(b);
    scene.FlushDestroyed();

    PieceState::Ids ids;
    WalkScene(scene, [&](Node& n) {
        ids.nodes[n.id()] = &n;
        for (const auto& b : n.behaviours()) ids.behaviours[b->id()] = b.get();
        return true;
    });
    std::unordered_map<uint64_t, std::vector<const PieceState::Fields*>> nodeFields;
    for (const auto& b : d.behaviours) nodeFields[b.node].push_back(&b.fields);
    // Behaviours made in this restore: their routines started just now.
    std::unordered_set<uint64_t> made;
    std::vector<Node*> remadeNodes;
    bool dropped = false;
    std::unordered_set<uint64_t> skipped;
    bool remade = false;
    for (const auto& s : d.nodes) {
        auto it = ids.nodes.find(s.id);
        // A drawn node that is missing is no reason to refuse; its id is kept so that its
        // behaviours are passed over later as well.
        if (it == ids.nodes.end() && s.visual) {
            skipped.insert(s.id);
            continue;
        }
        if (it == ids.nodes.end()) {
            // Made while playing: made again, taking the ids it took then.
            auto fields = nodeFields.find(s.id);
            Node* piece = nullptr;
            // Remake is asked for roots alone; a child arrives with its root. Since parents come
            // first in the list, the child's id is already in the table when its own row is
            // reached.
            if (s.parent == 0 && fields != nodeFields.end()) {
                // The scene gives out the number after the one set, so a piece saved as 230 needs
                // 229 here. The check below catches a piece that took another id.
                scene.SetNextId(s.id - 1);
                piece = PieceState::Remake(fields->second, ids);
            }
            if (!piece || piece->id() != s.id)
                return Refuse(why, "a piece made while playing cannot be made again");
            Walk(*piece, [&](Node& m) {
                ids.nodes[m.id()] = &m;
                for (const auto& b : m.behaviours()) {
                    // What it had lost by then (a spent shot its body) goes again.
                    if (!liveBehaviours.count(b->id())) {
                        m.RemoveBehaviour(b.get());
                        dropped = true;
                        continue;
                    }
                    ids.behaviours[b->id()] = b.get();
                    made.insert(b->id());
                }
                return true;
            });
            remade = true;
            Walk(*piece, [&](Node& m) {
                remadeNodes.push_back(&m);
                return true;
            });
            it = ids.nodes.find(s.id);
        }
        Node& n = *it->second;
        // A piece may have left its parent since the build, which Unmoor repeats; a move the other
        // way, or to another parent, isn't repeated and ends in a refusal.
        if (n.parent() && s.parent == 0) {
            auto fields = nodeFields.find(s.id);
            // Launched, its body starts with the pieces made again.
            if (fields != nodeFields.end() && PieceState::Unmoor(n, fields->second)) remade = true;
        }
        if ((n.parent() ? n.parent()->id() : 0) != s.parent)
            return Refuse(why, "a piece changed parents: " + n.name);
        Place(n, s);
        if (n.layer != s.layer) {
            n.layer = s.layer;
            std::vector<Collider*> colliders;
            n.GetBehavioursInChildren(colliders, true);
            for (Collider* c : colliders) c->Refresh();
        }
        if (n.activeSelf() != s.active) n.SetActive(s.active);
    }
    if (dropped) scene.FlushDestroyed();
    // Bodies the world lost since (the end of a run takes them all) are
    // put back, in the order they were made.
    std::vector<const PlaySnapshot::Data::BehaviourState*> lost;
    for (const auto& s : d.behaviours)
        if (!ids.behaviours.count(s.id) && ids.nodes.count(s.node)) lost.push_back(&s);
    std::sort(lost.begin(), lost.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    for (const auto* s : lost) {
        // Set anew for each one, since the ids needn't be consecutive: 41 and 57 are made after
        // setting 40 and 56.
        scene.SetNextId(s->id - 1);
        if (Behaviour* b = PieceState::Restock(*ids.nodes[s->node], s->fields)) {
            ids.behaviours[s->id] = b;
            made.insert(s->id);
            remade = true;
        }
    }
    // What was made again starts now, as it had started there; starting
    // may move it (a shot grows from nothing), so it is put back in place.
    if (remade) scene.RunPendingStarts();
    for (Node* n : remadeNodes) Place(*n, *liveNodes.at(n->id()));
    // Runs when all pieces exist and have started: records refer to other pieces by id, and a
    // later start could overwrite what is loaded.
    for (const auto& s : d.behaviours) {
        auto it = ids.behaviours.find(s.id);
        if (it == ids.behaviours.end()) {
            if (skipped.count(s.node)) continue;
            return Refuse(why, "a behaviour made while playing is not in the build");
        }
        Behaviour& b = *it->second;
        if (b.started() != s.started) return Refuse(why, "a piece started at another time");
        if (b.enabled() != s.enabled) b.SetEnabled(s.enabled);
        PieceState::Load(b, s.fields, ids);
    }

    SimContext& context = _world->context();
    // Routines started again take their first step now, on the saved clock.
    context.clock = d.clock;
    context.input = d.input;
    context.screen = d.screen;
    if (!RestoreRoutines(scene, d, made, _firstFrameNextId, ids, why)) return false;
    // Comes after the routines, so that numbers drawn by a restarted one's first step don't shift
    // the saved sequence.
    context.random = d.random;
    _world->loop()->SetAccumulator(d.accumulator);
    _frames = d.frames;
    _tapAt = d.tapAt;
    _last = d.last;
    _first = d.first;
    _tappedAtBuild = d.tappedAtBuild;
    _world->_phase = d.phase;
    _world->_rules = d.rules;
    _world->_endTimeLeft = d.endTimeLeft;
    _world->_pauseBodiesPending = d.pauseBodiesPending;
    _world->_recorder = d.recorder;
    // Remaking and restocking moved the counter back and restarted routines may have taken ids, so
    // it is set once those are done; the run then goes on numbering as the saved one did.
    scene.SetNextId(d.nextId);
    // Last, when the pieces stand as saved, so that the contacts are settled against the final
    // state of the world.
    if (PhysicsWorld* physics = PhysicsWorld::Find(scene))
        physics->SettleRestoredContacts(d.touching, d.pendingContacts);
    return true;
}

}  // namespace dg
