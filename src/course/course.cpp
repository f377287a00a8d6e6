/*
 * Builds a course's sections from its model, puts the outer walls round them and runs the boss of
 * a fight course. A plain course becomes one section; a fight course becomes a start section, a
 * shuffled run of repeated middle bands and a boss section kept outside `_sections`, because it
 * moves on its own. `Setup` makes all of it and must come before the other calls, which work on
 * what it built. `HitBoss` only changes the health and the activation time; the next
 * `ResetBossPosition` notices the lower health and turns it into movement. The destruction routine
 * steers the band the same way, through `_moveBossUpAt`.
 */
#include "course/course.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "course/course_behaviour.h"
#include "course/course_layer.h"
#include "course/course_section.h"
#include "course/entities.h"
#include "course/halo_effect.h"
#include "course/layer_tags.h"
#include "course/moving_platform.h"
#include "course/placed_object.h"
#include "course/position_control.h"
#include "course/round_terrain.h"
#include "platform/game_clock.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "services/assets.h"

namespace dg {

namespace {
// The scene's live course, held weakly: a disposed course is gone from it.
struct LiveCourse {
    Ref<Course> course;
};
}  // namespace

// Needs a current scene, which is used without a check. The course comes back built but not
// activated.
Course* Course::Create(const CourseModel& model) {
    Scene* scene = Scene::Current();
    Node* n = scene->CreateNode("Course");
    auto* course = n->AddBehaviour<Course>();
    course->Setup(model);
    return course;
}

// Shuffles by sorting the bands on random keys, once per pass, so each band comes up exactly once
// in every pass. Three bands give twelve entries; a band may follow itself only where two passes
// meet. No bands give an empty order.
std::vector<int> Course::RandomizeSegments(int bandCount) {
    std::vector<int> order;
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<std::pair<float, int>> keyed;
        for (int i = 0; i < bandCount; ++i) keyed.emplace_back(Random::Global().Value(), i);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& k : keyed) order.push_back(k.second);
    }
    return order;
}

void Course::Setup(const CourseModel& model) {
    // Comes first so that `Current()` already finds this course while its sections are being
    // created.
    MakeCurrent();
    _sections.clear();
    _bossSection = nullptr;
    _width = model.Width();
    const int H = model.Height();
    // A fight course needs its start and boss bands inside the model; a
    // shorter one is built as a plain course.
    const bool fight = model.isFight && H >= FIGHT_START_SIZE + FIGHT_BOSS_SIZE;
    if (model.isFight && !fight)
        Log::Warning("fight course of " + std::to_string(H) +
                     " rows is too short for its bands; built without a boss");
    if (fight) {
        CourseModel start = model.GetSection(0, FIGHT_START_SIZE);
        CourseModel boss = model.GetSection(H - FIGHT_BOSS_SIZE, H);
        std::vector<CourseModel> bands;
        // With the boss band starting at row 240, yEnd takes 120, 178 and 236: three bands, so
        // twelve sections after the start. If it starts at row 120 there are none, and the start
        // section keeps its far edge closed.
        for (int yEnd = 120; yEnd < H - FIGHT_BOSS_SIZE; yEnd += 58)
            bands.push_back(model.GetSection(yEnd - FIGHT_SEGMENT_SIZE, yEnd));
        // Every repeat of a band is the same cells again: the meshes are
        // built once per band (and seam edges) and shared by its repeats.
        TerrainMeshCache meshes;
        // Each band overlaps the next by two rows: draw the terrain there as
        // running on, not closed off with rounds and a rim across the road.
        // The boss band hovers apart and keeps its outline.
        _sections.push_back(
            CourseSection::Create(&node(), start, false, OpenEdges{false, !bands.empty()}));
        const std::vector<int> order = RandomizeSegments(static_cast<int>(bands.size()));
        for (size_t i = 0; i < order.size(); ++i) {
            CourseSection* s = CourseSection::Create(&node(), bands[static_cast<size_t>(order[i])],
                                                     false, OpenEdges{true, i + 1 < order.size()});
            // The step matches the 58 rows between band cuts, which keeps the two-row overlap in
            // any order; the first band sits at 58, the second at 116.
            s->node().localPosition = {0, 58.0f * static_cast<float>(i + 1), 0};
            _sections.push_back(s);
        }
        _bossSection = CourseSection::Create(&node(), boss, true);
        if (Assets::assets && Assets::assets->bossParticle) {
            Node* p = scene().Instantiate(Assets::assets->bossParticle, &_bossSection->node());
            p->localPosition = {_width * 0.5f, 13, 0.75f};
        }
    } else {
        _sections.push_back(CourseSection::Create(&node(), model, false));
    }
    bossHP = MAX_BOSS_HP;
    _cacheLastBossHP = MAX_BOSS_HP;
    // A time far ahead, standing for "not yet" until the first hit sets a real one.
    activateBossAt = 1e8;
    ResetBossPosition(true);
    CreateBox(-30, 200, 5, 600);
    CreateBox(120, 200, 5, 600);
    CreateBox(40, -50, 200, 5);
}

void Course::CreateBox(float x, float y, float width, float height) {
    Node* n = scene().CreateNode("Collider", &node());
    n->layer = Layers::Get(LayerTags::WALL_LAYER);
    n->localPosition = {x, y, 0};
    n->AddBehaviour<BoxCollider>()->size = {width, height, 20};
}

void Course::ClearEditorWidget() {
    for (Positionable* p : scene().FindAll<Positionable>())
        if (p->control) p->control->node().SetActive(false);
    // A fight band's repeats cut the same platforms out of the same cells:
    // their meshes, and those of what they leave behind, are built once.
    std::optional<TerrainMeshCache> meshes;
    if (_bossSection) meshes.emplace();
    for (CourseSection* s : _sections) s->ActivateRail();
    if (_bossSection) _bossSection->ActivateRail();
}

void Course::Activate() {
    // Emptied first, so activating again doesn't list the same tiles twice.
    disappearTiles.clear();
    for (PlacedObject* o : scene().FindAll<PlacedObject>())
        if (o->categoryId == Entities::EPHEMERAL) disappearTiles.push_back(Ref<Node>(&o->node()));
    for (CourseBehaviour* b : scene().FindAll<CourseBehaviour>()) b->Activate();
    for (Platform* p : scene().FindAll<Platform>()) p->Activate();
    ResetBossPosition(true);
}

void Course::ResetBossPosition(bool force) {
    if (!_bossSection) return;
    // Several hits between two calls give one jolt, and the hit that brings health to zero gives
    // none.
    if (bossHP != _cacheLastBossHP && bossHP != 0) {
        _bossSpeed += 50;  // a jolt upward on every hit
        _cacheLastBossHP = bossHP;
    }
    const double now = GameClock::TimePrecise();
    Node* car = findCar ? findCar() : nullptr;
    // The band aims 80 above the car but never below 120: a car at 30 gives 120, a car at 100
    // gives 180.
    float base = car ? std::max(car->WorldPosition().y + 80, 120.0f) : 120.0f;
    // Once `_moveBossUpAt` has passed, the target climbs 10 units a second on top of that.
    float target = base + static_cast<float>(std::max((now - _moveBossUpAt) * 10, 0.0));
    Node& band = _bossSection->node();
    float y = band.WorldPosition().y;
    if (force) {
        _bossSpeed = 0;
        y = target;
    } else {
        float dt = GameClock::FixedDeltaTime();
        // A damped spring: 30 pulls towards the target and 7 brakes, little enough that the band
        // overshoots before settling. The speed is updated before the position that uses it, so
        // keep this order.
        _bossSpeed += dt * (-7 * _bossSpeed + 30 * (target - y));
        y += dt * _bossSpeed;
    }
    band.SetWorldPosition({0, y, -1.5f});
}

void Course::MakeCurrent() {
    scene().Local<LiveCourse>().course = Ref<Course>(this);
}

Course* Course::Current() {
    Scene* scene = Scene::Current();
    return scene ? scene->Local<LiveCourse>().course.get() : nullptr;
}

void Course::HitBoss() {
    // Must be tested before the decrement, as full health is what marks the first hit.
    if (bossHP == MAX_BOSS_HP) activateBossAt = GameClock::TimePrecise() + 0.6;
    --bossHP;
}

void Course::BossDestructionAnimation() {
    StartRoutine(_DestructionRoutine());
}

Routine Course::_DestructionRoutine() {
    if (!_bossSection) co_return;
    _moveBossUpAt = GameClock::TimePrecise() + 0.4;
    for (int it = 40; it >= 1; --it) {
        // Tested again on every pass, since the section may have gone during the wait.
        if (!_bossSection) co_return;
        int a = Random::Global().Range(0, _bossSection->Width());
        int b = Random::Global().Range(0, _bossSection->Height());
        _bossSection->Clear(a, b, 3, Shape::SQUARE);
        // True at 40, 30, 20 and 10, so four explosions over about 1.2 seconds.
        if (it % 10 == 0) {
            ++_explosions;
            if (playSound) playSound(Assets::assets ? Assets::assets->explosionClip : "explosion");
        }
        // Read afresh each time because the band may be moving while it breaks up.
        Vec2 at = _bossSection->node().WorldPosition().xy() +
                  Vec2{static_cast<float>(a), static_cast<float>(b)};
        HaloEffect::Create(at, Color{1, 1, 1, 1}, HaloEffect::PLEASANT_RADIUS, true, &node());
        co_await Seconds(0.03);
    }
}

void Course::Dispose() {
    node().Destroy();
}

}  // namespace dg
