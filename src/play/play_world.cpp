/*
 * Carries one run through its phases: a build leaves the world Waiting, Tap makes it Running, and
 * End settles it as Won or Lost until Clear empties it again. The car is spawned between build and
 * tap and stays disabled until the tap. Clock, input and random source are reached through static
 * calls that act on the current context, so code using an own world must hold an Enter around
 * these calls. A hosted world borrows the context and scene of its host and has no loop.
 */
#include "play/play_world.h"

#include <functional>

#include "course/course.h"
#include "course/course_behaviour.h"
#include "course/course_layer.h"
#include "course/entities.h"
#include "course/layer_tags.h"
#include "course/moving_platform.h"
#include "course/run_file.h"
#include "driving/car.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/node.h"
#include "platform/physics/rigid_body.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "play/play_content.h"
#include "play/tick_trace.h"
#include "presentation/audio_manager.h"
#include "services/assets.h"

namespace dg {

namespace {

// The car drives along its +x; courses run up the screen.
constexpr float CAR_HEADING = 90;

// Searches depth first, a node before its children, and returns the first match or null. A dead
// node is never returned itself, yet its children are still searched.
Node* FindTagged(Node& root, const char* tag) {
    if (root.tag == tag && root.isAlive()) return &root;
    for (const auto& c : root.children())
        if (Node* found = FindTagged(*c, tag)) return found;
    return nullptr;
}

// Visits a node before its children. The callback must not add or remove children, since the walk
// is still iterating over those lists.
void ForEachNode(Node& n, const std::function<void(Node&)>& f) {
    f(n);
    for (const auto& c : n.children()) ForEachNode(*c, f);
}

}  // namespace

// A course without a ground layer, or with a layer that has no ids, counts as having no start.
bool CourseHasStart(const CourseModel& course) {
    if (!course.groundLayer || !course.groundLayer->ids) return false;
    for (int32_t id : course.groundLayer->ids->cells())
        if (id == Entities::START) return true;
    return false;
}

// For a hosted world this does nothing. The table replaced here is remembered per Enter, so nested
// ones unwind correctly when destroyed in reverse order.
PlayWorld::Enter::Enter(PlayWorld& world) : _own(world._home == Home::Own) {
    if (!_own) return;
    _scope.emplace(*world._contextPtr);
    _previousAssets = Assets::assets;
    Assets::assets = world._assets;
}

// The asset table goes back first; the scope, being a member, leaves the context only after this
// body has run.
PlayWorld::Enter::~Enter() {
    if (!_own) return;
    Assets::assets = _previousAssets;
}

PlayWorld::PlayWorld(Home home) : PlayWorld(home, Setup{}) {}

PlayWorld::PlayWorld(Home home, const Setup& setup) : _home(home) {
    // A hosted world takes whatever context, assets and scene are current at this moment, so the
    // host must have them in place first. With no loop made, Step and SetTrace do nothing here.
    if (home == Home::Hosted) {
        _contextPtr = &SimContext::Current();
        _assets = Assets::assets;
        _scene = Scene::Current();
        return;
    }
    _context = std::make_unique<SimContext>();
    _contextPtr = _context.get();
    _context->audible = false;
    _assets = setup.assets ? setup.assets : &PlayContent();
    // From here the static calls below reach the new context instead of the caller's, so this has
    // to come before the screen, input and clock are set.
    Enter enter(*this);
    Screen::Set(setup.screenWidth, setup.screenHeight);
    Input::SetMousePresent(setup.mouse);
    _ownScene = std::make_unique<Scene>();
    _scene = _ownScene.get();
    _loop = std::make_unique<Loop>(*_scene);
    if (setup.startTime && setup.startPhysicsTime) {
        // Where the recording's clock stood; the loop had not yet spent the rest.
        GameClock::Restore(*setup.startTime, *setup.startPhysicsTime);
        // With a clock at 2.05 s and physics at 2.04 s, 0.01 s is still owed to the next tick.
        // Dropping it would shift the ticks against the recorded frames.
        _loop->SetAccumulator(*setup.startTime - *setup.startPhysicsTime);
    }
}

PlayWorld::~PlayWorld() {
    // The hold was placed on this world's clock, so its context is made current to take it off,
    // whichever context the caller is in.
    if (_paused) {
        SimContext::Scope scope(*_contextPtr);
        DropPause();
    }
    *_alive = false;
    if (_home == Home::Hosted) return;
    // The scene goes inside its own context, which it leaves as it found it.
    Enter enter(*this);
    // The references go before the scene that holds their nodes, and the loop before the scene it
    // was built on.
    _car = {};
    _course = {};
    _loop.reset();
    _ownScene.reset();
}

void PlayWorld::Step(float delta) {
    if (_loop) _loop->Frame(delta);
}

void PlayWorld::SetTrace(TickTrace* trace) {
    if (!_loop) return;
    // Unset first, so that a null trace simply leaves no hook behind.
    _loop->afterPhysicsTick = nullptr;
    if (trace) _loop->afterPhysicsTick = [this, trace] { trace->Write(*this); };
}

Vec2 PlayWorld::BuildCourse(const CourseModel& played, uint32_t seed) {
    Clear();
    // Must come after Clear and before the course is created, because building may draw from the
    // random source and a replay needs the same draws.
    Random::Global().InitState(seed);
    _course = Ref<Course>(Course::Create(played));
    // The identity costs a write of the whole course: once per build.
    _courseId = CourseIdentity(played);
    _recorder.Begin(_courseId, seed);
    _phase = Phase::Waiting;
    return StartOf(played);
}

// Unlike BuildCourse this clears nothing and leaves the course id as it was, so the caller
// provides the empty world.
Vec2 PlayWorld::BuildPractice(const CourseModel& played) {
    _course = Ref<Course>(Course::Create(played));
    _phase = Phase::Waiting;
    return StartOf(played);
}

// Needs _course to be set. Without a start node the car begins at mid-width, 10 up: a course 12
// wide gives (6, 10).
Vec2 PlayWorld::StartOf(const CourseModel& played) const {
    Vec2 start{played.Width() / 2.0f, 10};
    if (Node* s = FindTagged(_course->node(), LayerTags::START_TAG))
        start = s->WorldPosition().xy();
    return start;
}

// Without a car asset, or a Car on it, the run has no car and car() stays null, which the other
// methods check for.
void PlayWorld::SpawnCar(Vec2 start) {
    if (!Assets::assets || !Assets::assets->car) return;
    Node* n = RunScene()->Instantiate(Assets::assets->car);
    n->localPosition = {start.x, start.y, -1};
    n->localRotation = CAR_HEADING;
    auto* car = n->GetBehaviour<driving::Car>();
    if (!car) return;
    _car = Ref<driving::Car>(car);
    // The shared flag is tested before anything of the world is read. The phase test drops signals
    // that come before the tap or after the end.
    _deathToken = car->onDeath.Connect([this, alive = _alive] {
        if (*alive && _phase == Phase::Running) onCarDeath.Emit();
    });
    _winToken = car->onWin.Connect([this, alive = _alive] {
        if (*alive && _phase == Phase::Running) onCarWin.Emit();
    });
    // The car is initialized but stays disabled, so it waits on the start until Tap enables it.
    car->SetEnabled(false);
    car->Initialize();
}

// Taps outside Waiting are ignored, so the start time is set once per build and the time limit
// counts from the tap, not from the build.
void PlayWorld::Tap() {
    if (_phase != Phase::Waiting) return;
    _phase = Phase::Running;
    _recorder.Tap();
    _rules.startAt = GameClock::TimePrecise();
    if (_course) _course->Activate();
    if (driving::Car* c = car()) c->SetEnabled(true);
}

void PlayWorld::Pause() {
    if (_phase != Phase::Running || _paused) return;
    _paused = true;
    // The scene may outlive the world: a dead world holds nothing.
    RunScene()->held = [this, alive = _alive](const Behaviour& b) {
        return *alive && OwnsNode(b.node());
    };
    GameClock::Hold();
}

// The _paused flag pairs each Hold with one Release or one DropHold; a second call finds it false
// and leaves the clock alone.
void PlayWorld::Resume() {
    if (!_paused) return;
    _paused = false;
    GameClock::Release();
}

void PlayWorld::DropPause() {
    if (!_paused) return;
    _paused = false;
    GameClock::DropHold();
}

// Judged by the topmost ancestor, so parts of the car or course count too. Shots stand outside
// both and are known by their root's tag.
bool PlayWorld::OwnsNode(const Node& node) const {
    const Node* root = &node;
    while (root->parent()) root = root->parent();
    if (root->tag == LayerTags::DELETE_TAG || root->tag == LayerTags::DAMAGE_TAG) return true;
    const Course* course = _course.get();
    const driving::Car* car = _car.get();
    return (course && root == &course->node()) || (car && root == &car->node());
}

void PlayWorld::BeginFrame() {
    // Held frames are no part of the run.
    if (GameClock::Holding()) return;
    // Bodies left over from a run that ended inside a physics tick are removed here, outside the
    // tick.
    if (_pauseBodiesPending) PauseBodies();
    if (_phase == Phase::Waiting || _phase == Phase::Running) _recorder.Sample();
}

RunRules::Verdict PlayWorld::Judge() const {
    if (_phase != Phase::Running || _paused || GameClock::Holding()) return RunRules::Verdict::None;
    return _rules.Judge(GameClock::TimePrecise(), bossHP());
}

// The phase changes before the car is told, so a death or win signal raised by Lose or Win is
// ignored and a second End returns at once. The time left is stored because the clock may run on
// afterwards.
void PlayWorld::End(bool won) {
    if (_phase != Phase::Running) return;
    DropPause();
    if (Assets::assets)
        AudioManager::PlaySound(won ? Assets::assets->winClip : Assets::assets->lossClip);
    _phase = won ? Phase::Won : Phase::Lost;
    _recorder.End(won);
    _endTimeLeft = TimeLeft();
    if (driving::Car* c = car()) won ? c->Win() : c->Lose();
    PauseAll();
}

void PlayWorld::PauseAll() {
    Scene& scene = *RunScene();
    for (CourseBehaviour* b : scene.FindAll<CourseBehaviour>()) b->Deactivate();
    // Bodies must not change under the physics engine's feet: a run that
    // ends inside a contact callback stops them after the step.
    if (GameClock::InPhysicsTick())
        _pauseBodiesPending = true;
    else
        PauseBodies();
}

// Only the behaviours are removed; the nodes remain, so the final picture of the run stays on the
// screen.
void PlayWorld::PauseBodies() {
    _pauseBodiesPending = false;
    Scene* scene = RunScene();
    if (!scene) return;
    for (RigidBody* b : scene->FindAll<RigidBody>()) b->node().RemoveBehaviour(b);
    // Only the platform behaviour goes: its carried ground stays where it stopped.
    for (Platform* p : scene->FindAll<Platform>()) p->node().RemoveBehaviour(p);
}

void PlayWorld::Clear() {
    DropPause();
    _recorder.Abandon();
    _phase = Phase::Empty;
    if (Course* course = _course.get()) course->Dispose();
    _course = {};
    if (driving::Car* c = car()) c->node().Destroy();
    _car = {};
    _deathToken.reset();
    _winToken.reset();
    _pauseBodiesPending = false;
    Scene* scene = RunScene();
    if (!scene) return;
    // Gathered first and destroyed afterwards, so the walk never runs over a list that is
    // changing.
    std::vector<Node*> doomed;
    for (const auto& root : scene->roots())
        ForEachNode(*root, [&](Node& n) {
            if (n.isAlive() && (n.tag == LayerTags::DELETE_TAG || n.tag == LayerTags::DAMAGE_TAG))
                doomed.push_back(&n);
        });
    for (Node* n : doomed) n->Destroy();
}

// A hosted world asks anew each time, since the host may have changed scenes; the result can then
// be null.
Scene* PlayWorld::RunScene() const {
    return _home == Home::Own ? _scene : Scene::Current();
}

Course* PlayWorld::course() const {
    return _course.get();
}

driving::Car* PlayWorld::car() const {
    return _car.get();
}

float PlayWorld::TimeLeft() const {
    return _rules.TimeLeft(GameClock::WorldTime());
}

// Without a course the boss counts as at full strength, so an empty world does not look like a won
// fight.
int PlayWorld::bossHP() const {
    const Course* course = _course.get();
    return course ? course->bossHP : Course::MAX_BOSS_HP;
}

}  // namespace dg
