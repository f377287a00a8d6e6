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
    struct RoutineState {
        uint64_t id = 0;
        Routine::Wait wait = Routine::Wait::None;
        double resumeAt = 0;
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
};

int PlaySnapshot::frame() const {
    return _data->frames;
}

namespace {

template <class F>
void Walk(Node& n, F&& f) {
    if (!f(n)) return;
    for (const auto& c : n.children()) Walk(*c, f);
}

template <class F>
void WalkScene(Scene& scene, F&& f) {
    for (const auto& root : scene.roots()) Walk(*root, f);
}

bool Visual(const Node& n) {
    for (const auto& b : n.behaviours())
        if (!dynamic_cast<const SpriteRenderer*>(b.get()) &&
            !dynamic_cast<const HaloEffect*>(b.get()))
            return false;
    for (const auto& c : n.children())
        if (!Visual(*c)) return false;
    return true;
}

bool Refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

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

    if (const PhysicsWorld* physics = PhysicsWorld::Find(scene);
        physics && physics->pendingEventCount() > 0) {
        Refuse(why, "contact events wait for the next physics step");
        return std::nullopt;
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
            if (std::string why = PieceState::Refusal(*b); !why.empty()) {
                refused = why + ": " + n.name;
                return false;
            }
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
        d->routines.push_back({task->id, wait, task->routine.leafResumeAt()});
    }
    return PlaySnapshot(std::move(d));
}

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
        if (!liveNodes.count(n.id()) || n.id() > _firstFrameNextId) {
            gone.push_back(&n);
            return false;
        }
        for (const auto& b : n.behaviours())
            if (!liveBehaviours.count(b->id())) removed.emplace_back(&n, b.get());
        return true;
    });
    for (Node* n : gone) n->Destroy();
    for (auto& [n, b] : removed) n->RemoveBehaviour(b);
    scene.FlushDestroyed();

    PieceState::Ids ids;
    WalkScene(scene, [&](Node& n) {
        ids.nodes[n.id()] = &n;
        for (const auto& b : n.behaviours()) ids.behaviours[b->id()] = b.get();
        return true;
    });
    std::unordered_map<uint64_t, const PieceState::Fields*> firstFields;
    for (const auto& b : d.behaviours) firstFields.try_emplace(b.node, &b.fields);
    std::unordered_set<uint64_t> skipped;
    bool remade = false;
    for (const auto& s : d.nodes) {
        auto it = ids.nodes.find(s.id);
        if (it == ids.nodes.end() && s.visual) {
            skipped.insert(s.id);
            continue;
        }
        if (it == ids.nodes.end()) {
            // Made while playing: made again, taking the ids it took then.
            auto fields = firstFields.find(s.id);
            Node* made = nullptr;
            if (s.parent == 0 && fields != firstFields.end()) {
                scene.SetNextId(s.id - 1);
                made = PieceState::Remake(*fields->second, ids);
            }
            if (!made || made->id() != s.id)
                return Refuse(why, "a piece made while playing cannot be made again");
            Walk(*made, [&](Node& m) {
                ids.nodes[m.id()] = &m;
                for (const auto& b : m.behaviours()) ids.behaviours[b->id()] = b.get();
                return true;
            });
            remade = true;
            it = ids.nodes.find(s.id);
        }
        Node& n = *it->second;
        if ((n.parent() ? n.parent()->id() : 0) != s.parent)
            return Refuse(why, "a piece changed parents: " + n.name);
        n.localPosition = s.position;
        n.localRotation = s.rotation;
        n.localScale = s.scale;
        if (n.layer != s.layer) {
            n.layer = s.layer;
            std::vector<Collider*> colliders;
            n.GetBehavioursInChildren(colliders, true);
            for (Collider* c : colliders) c->Refresh();
        }
        if (n.activeSelf() != s.active) n.SetActive(s.active);
    }
    // Bodies the world lost since (the end of a run takes them all) are
    // put back, in the order they were made.
    std::vector<const PlaySnapshot::Data::BehaviourState*> lost;
    for (const auto& s : d.behaviours)
        if (!ids.behaviours.count(s.id) && ids.nodes.count(s.node)) lost.push_back(&s);
    std::sort(lost.begin(), lost.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    for (const auto* s : lost) {
        scene.SetNextId(s->id - 1);
        if (Behaviour* b = PieceState::Restock(*ids.nodes[s->node], s->fields)) {
            ids.behaviours[s->id] = b;
            remade = true;
        }
    }
    // What was made again starts now, as it had started there.
    if (remade) scene.RunPendingStarts();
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

    std::unordered_map<uint64_t, const PlaySnapshot::Data::RoutineState*> liveRoutines;
    for (const auto& r : d.routines) liveRoutines[r.id] = &r;
    size_t matched = 0;
    for (const auto& task : std::vector(scene.routines())) {
        if (task->finished) continue;
        auto it = liveRoutines.find(task->id);
        if (it == liveRoutines.end()) {
            RoutineHandle(task).Stop();
            continue;
        }
        if (task->routine.leafWait() != it->second->wait)
            return Refuse(why, "a routine waits otherwise");
        task->routine.SetLeafResumeAt(it->second->resumeAt);
        ++matched;
    }
    if (matched != d.routines.size()) return Refuse(why, "a routine started while playing");

    SimContext& context = _world->context();
    context.clock = d.clock;
    context.input = d.input;
    context.screen = d.screen;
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
    scene.SetNextId(d.nextId);
    if (PhysicsWorld* physics = PhysicsWorld::Find(scene)) physics->SettleRestoredContacts();
    return true;
}

}  // namespace dg
