/*
 * Builds whole courses from small models made in code and takes them through their life: creation,
 * clearing of the editor's widgets, activation, boss hits, destruction and disposal. A test fills
 * a CourseModel, hands it to Course::Create, lets game time pass where it matters, and reads back
 * sections, platforms, physics queries or log counts. The car and the sounds come in through
 * static hooks on Course, which outlive any one course and so have to be reset. ClearEditorWidget
 * turns clamps into platforms and comes before Activate, which sets them going.
 */
#include "course/course.h"

#include <gtest/gtest.h>

#include <map>

#include "course/course_behaviour.h"
#include "course/course_section.h"
#include "course/entities.h"
#include "course/layer_tags.h"
#include "course/moving_platform.h"
#include "course/position_control.h"
#include "course/round_terrain.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/random.h"
#include "world_support.h"

namespace dg {
namespace {

using testing::Fill;

class CourseTest : public testing::WorldFixture {
  protected:
    // Every test gets a new fixture, so each starts from the same random state whatever ran before
    // it.
    CourseTest() { Random::Global().InitState(7); }
    // The hook is static and may hold a lambda with a raw pointer to this test's car node; left
    // set, a later test's course would call it.
    ~CourseTest() override { Course::findCar = nullptr; }

    static CourseModel Fight(int height) {
        CourseModel m(80, height);
        m.isFight = true;
        return m;
    }
};

TEST_F(CourseTest, SectionCountsByModel) {
    struct Case {
        int height;
        bool fight;
        // One start band plus four uses of each middle band. Middle bands end at rows 120, 178 and
        // so on, below the height less 60. For 360 rows the ends 120, 178, 236 and 294 are under
        // 300, giving 1 + 4 * 4 = 17. For 180 rows the first end, 120, is not under 120, so the
        // start band stands alone.
        size_t sections;  // without the boss band
        bool boss;
    } cases[] = {
        {360, false, 1, false}, {360, true, 17, true}, {180, true, 1, true},
        {120, true, 1, true},   {100, true, 1, false}, {30, true, 1, false},
    };
    for (const Case& c : cases) {
        CourseModel m(80, c.height);
        m.isFight = c.fight;
        LogCapture log;
        Course* course = Course::Create(m);
        EXPECT_EQ(course->sections().size(), c.sections) << c.height;
        EXPECT_EQ(course->bossSection() != nullptr, c.boss) << c.height;
        if (c.fight && !c.boss) {
            EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.height;
        }
        course->Dispose();
        Frame();
    }
}

TEST_F(CourseTest, EveryMiddleBandIsUsedFourTimes) {
    CourseModel m = Fight(360);
    // Band k covers rows 60 + 58k to 119 + 58k; mark it at its local row 10.
    for (int k = 0; k < 4; ++k) (*m.groundLayer->ids)(10 + k, 70 + 58 * k) = Entities::ICE_GROUND;
    Course* course = Course::Create(m);
    std::map<int, int> uses;
    for (size_t i = 1; i < course->sections().size(); ++i) {
        CourseSection* s = course->sections()[i];
        // Bands are 60 rows high but stacked 58 apart, so neighbours overlap by two rows. The
        // position follows the place in the stack, not the rows the band was cut from.
        EXPECT_FLOAT_EQ(s->node().localPosition.y, 58.0f * i);
        EXPECT_EQ(s->Height(), 60);
        // Each band is marked in a column of its own, which tells it apart wherever it was
        // stacked; only the tally matters, not the order.
        for (int k = 0; k < 4; ++k)
            if (s->groundLayer().Get(10 + k, 10) == Entities::ICE_GROUND) ++uses[k];
    }
    EXPECT_EQ(uses, (std::map<int, int>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
    EXPECT_NE(course->bossSection()->node().FindChild("BossParticle"), nullptr);
}

TEST_F(CourseTest, BossBandFollowsTheCarOnASpring) {
    Node* car = scene->CreateNode("Car");
    car->localPosition = {40, 100, -1};
    // Has to be set before Create: the band's height is checked right after the build, before any
    // frame has run.
    Course::findCar = [car] { return car; };
    Course* course = Course::Create(Fight(360));
    Node& band = course->bossSection()->node();
    EXPECT_FLOAT_EQ(band.WorldPosition().y, 180);
    EXPECT_FLOAT_EQ(band.WorldPosition().z, -1.5f);
    car->localPosition.y = 50;  // the target never goes below 120
    Run(5);
    // The band rests 80 above the car: 100 gives 180, and 50 gives 130.
    EXPECT_NEAR(band.WorldPosition().y, 130, 0.5f);
    car->localPosition.y = 100;
    Run(5);
    EXPECT_NEAR(band.WorldPosition().y, 180, 0.5f);
    // The car stays where it is, so the hit moves the band and not its target; the spring then
    // brings it back to 180.
    course->HitBoss();
    Run(0.1);
    EXPECT_GT(band.WorldPosition().y, 181);  // the jolt
    Run(5);
    EXPECT_NEAR(band.WorldPosition().y, 180, 0.5f);
}

TEST_F(CourseTest, FirstHitUnlocksTheBossLater) {
    Course* course = Course::Create(Fight(360));
    course->bossSection()->Set(40, 30, Entities::BULLET_TURRET, 0, false, Shape::SQUARE, false);
    Node* turret = scene->CreateNode("turret", &course->bossSection()->node());
    auto* cb = turret->AddBehaviour<CourseBehaviour>();
    cb->isBoss = true;
    EXPECT_TRUE(cb->Locked());
    Run(1);
    // Read with no frame between it and the hit, since the unlock time is compared to within a
    // microsecond.
    double now = GameClock::TimePrecise();
    course->HitBoss();
    EXPECT_EQ(course->bossHP, 5);
    EXPECT_NEAR(course->activateBossAt, now + 0.6, 1e-6);
    Run(0.3);
    course->HitBoss();
    // The second hit, 0.3 later, must not put the unlock off. At 0.3 the behaviour is still
    // locked; after 0.4 more, 0.7 in all, the 0.6 have passed.
    EXPECT_NEAR(course->activateBossAt, now + 0.6, 1e-6);
    EXPECT_TRUE(cb->Locked());
    Run(0.4);
    EXPECT_FALSE(cb->Locked());
}

TEST_F(CourseTest, DestructionErasesFortySquaresWithFourExplosions) {
    CourseModel m = Fight(360);
    // The boss band takes the model's last 60 rows, 300 to 359, so these are its rows 1 to 58.
    Fill(*m.groundLayer->ids, 2, 301, 77, 358, Entities::BOSS_GROUND);
    Course* course = Course::Create(m);
    CourseSection* boss = course->bossSection();
    int before = boss->CountEntity(Entities::BOSS_GROUND, Entities::BOSS_GROUND);
    int sounds = 0;
    Course::playSound = [&](const std::string& clip) { sounds += clip == "explosion"; };
    course->BossDestructionAnimation();
    Run(0.6);
    EXPECT_LT(course->explosionCount(), 4);
    Run(0.8);
    EXPECT_EQ(course->explosionCount(), 4);
    EXPECT_EQ(sounds, 4);
    // The lambda refers to a local of this test, and the fixture resets only findCar.
    Course::playSound = nullptr;
    int after = boss->CountEntity(Entities::BOSS_GROUND, Entities::BOSS_GROUND);
    EXPECT_LT(after, before);
    // Forty squares of 7 by 7 cells erase at most 1960. Squares may overlap or reach past the
    // ground, so this is a bound and not an exact count.
    EXPECT_GE(after, before - 40 * 49);
}

TEST_F(CourseTest, BossGroundHasASolidOutlineThatRidesTheBand) {
    Node* car = scene->CreateNode("Car");
    car->localPosition = {40, 100, -1};
    Course::findCar = [car] { return car; };
    CourseModel m = Fight(360);
    Fill(*m.groundLayer->ids, 10, 310, 69, 340, Entities::BOSS_GROUND);
    Course* course = Course::Create(m);
    Node& band = course->bossSection()->node();
    const unsigned boss = Layers::Mask(LayerTags::BOSS_LAYER);
    // Casts a ray straight up from y = 0 and gives the height of the first boss collider in that
    // column, or nothing. Callers assert a hit before they dereference it.
    auto underside = [&](float x) -> std::optional<float> {
        auto hit = PhysicsWorld::For(*scene).Raycast({x, 0}, {0, 1}, 1000, boss);
        if (!hit) return std::nullopt;
        return hit->point.y;
    };
    // Band row 10 is the lowest boss row; a ray from below meets its edge there.
    ASSERT_TRUE(underside(40));
    EXPECT_NEAR(*underside(40), band.WorldPosition().y + 10, 0.6f);
    EXPECT_FALSE(underside(5)) << "no boss ground in this column";
    // Point queries (the wheel ray) still meet the ground's mesh alone.
    auto hits = PhysicsWorld::For(*scene).QueryPoint({45, band.WorldPosition().y + 25, -1}, boss);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider->kind(), ColliderKind::MESH);
    EXPECT_NEAR(hits[0].depth, -1.55f, 1e-4f);
    // It rides the spring with the band.
    car->localPosition.y = 150;
    Run(5);
    EXPECT_NEAR(band.WorldPosition().y, 230, 0.5f);
    ASSERT_TRUE(underside(40));
    EXPECT_NEAR(*underside(40), band.WorldPosition().y + 10, 0.6f);
    // Erased ground takes its outline with it.
    course->bossSection()->Clear(40, 10, 3, Shape::SQUARE);
    // A square of radius 3 around row 10 clears rows 7 to 13, so row 14 is now the lowest in this
    // column.
    ASSERT_TRUE(underside(40));
    EXPECT_NEAR(*underside(40), band.WorldPosition().y + 14, 0.6f);
    // The outline is the boss's alone: rays for walls pass it.
    EXPECT_FALSE(PhysicsWorld::For(*scene).Raycast({40, 0}, {0, 1}, 1000,
                                                   Layers::Mask(LayerTags::WALL_LAYER)));
}

TEST_F(CourseTest, ActivateArmsObjectsAndClearEditorWidgetMakesPlatforms) {
    CourseModel m = CourseModel::CreateEmpty();
    Fill(*m.groundLayer->ids, 20, 40, 25, 45, 3);
    (*m.railClamp)(22, 42) = Entities::RAIL_CLAMP;
    (*m.railLayer)(23, 42) = Entities::RAIL_SEGMENT;
    Course* course = Course::Create(m);
    Node* obj = scene->CreateNode("obj");
    struct Ticker : Behaviour {};
    auto* main = obj->AddBehaviour<Ticker>();
    auto* cb = obj->AddBehaviour<CourseBehaviour>();
    cb->behaviour = main;
    // Starts disabled, so that finding it enabled at the end proves that Activate reached it
    // through the CourseBehaviour.
    main->SetEnabled(false);
    course->ClearEditorWidget();
    for (Positionable* p : scene->FindAll<Positionable>())
        EXPECT_FALSE(p->control && p->control->node().activeSelf());
    std::vector<Platform*> platforms = course->sections()[0]->platforms();
    ASSERT_EQ(platforms.size(), 1u);
    EXPECT_FALSE(platforms[0]->activated());
    course->Activate();
    EXPECT_TRUE(main->enabled());
    EXPECT_TRUE(platforms[0]->activated());
}

TEST_F(CourseTest, BuildingAndDisposingLeavesNothingBehind) {
    CourseModel m = Fight(360);
    Fill(*m.groundLayer->ids, 5, 5, 70, 350, Entities::NORMAL_GROUND);
    Fill(*m.aboveLayer->ids, 10, 10, 12, 300, Entities::WALL);
    (*m.railClamp)(30, 30) = Entities::RAIL_CLAMP;
    (*m.aboveLayer->ids)(40, 70) = Entities::DOOR_1;
    // Lets the empty scene settle, so that the counts below are a steady baseline.
    Frames(2);
    PhysicsWorld& world = PhysicsWorld::For(*scene);
    size_t nodes = scene->nodeCount(), behaviours = scene->behaviourCount(),
           bodies = world.bodyCount(), colliders = world.colliderCount(),
           meshes = RoundTerrainSection::liveMeshCount();
    // Many rounds make even a single leftover per build show in the totals. Every tenth round also
    // makes and activates platforms, so their disposal is covered as well.
    for (int i = 0; i < 100; ++i) {
        Course* c = Course::Create(m);
        if (i % 10 == 0) {
            c->ClearEditorWidget();
            c->Activate();
        }
        Frames(2);
        c->Dispose();
        Frames(2);
    }
    EXPECT_EQ(scene->nodeCount(), nodes);
    EXPECT_EQ(scene->behaviourCount(), behaviours);
    EXPECT_EQ(world.bodyCount(), bodies);
    EXPECT_EQ(world.colliderCount(), colliders);
    EXPECT_EQ(RoundTerrainSection::liveMeshCount(), meshes);
}

// Models the editor allows but a course rarely holds: each builds into the
// sections the assembly rule gives, makes a platform of every clamp,
// reports no error, and leaves nothing behind once disposed.
TEST_F(CourseTest, OddButValidCoursesBuild) {
    struct Case {
        const char* name;
        CourseModel model;
        size_t sections;  // without the boss band
        bool boss;
        size_t platforms;
    };
    std::vector<Case> cases;
    cases.push_back({"no start", CourseModel(80, 360), 1, false, 0});
    {
        CourseModel m = CourseModel::CreateEmpty();
        for (int y = 150; y < 300; y += 20) (*m.groundLayer->ids)(10, y) = Entities::FINISH;
        cases.push_back({"several finishes", m, 1, false, 0});
    }
    {
        // The editor's eight clamps with no rail and no ground: each is a
        // platform that never moves.
        CourseModel m(80, 360);
        // Columns 5, 14, 23 and on to 68: eight clamps, hence eight platforms.
        for (int x = 5; x < 75; x += 9) (*m.railClamp)(x, 100) = Entities::RAIL_CLAMP_LEFT;
        cases.push_back({"clamps without rails", m, 1, false, 8});
    }
    {
        CourseModel m = CourseModel::CreateEmpty();
        Fill(*m.groundLayer->ids, 0, 0, 79, 359, Entities::ICE_GROUND);
        Fill(*m.aboveLayer->ids, 0, 0, 79, 359, Entities::WALL);
        (*m.railClamp)(40, 200) = Entities::RAIL_CLAMP;
        (*m.railLayer)(41, 200) = Entities::RAIL_SEGMENT;
        cases.push_back({"a platform over the whole course", m, 1, false, 1});
    }
    {
        // Middle bands end at rows 120, 178, ... below 1940: 32 of them, each
        // used four times, after the start band.
        CourseModel m(80, 2000);
        m.isFight = true;
        // The last end below 1940 is 120 + 31 * 58 = 1918, the next would be 1976; so 32 bands and
        // 129 sections.
        Fill(*m.groundLayer->ids, 2, 1, 77, 1998, Entities::OIL);
        cases.push_back({"80 x 2000 fight", m, 1 + 32 * 4, true, 0});
    }
    cases.push_back({"3 x 3", CourseModel(3, 3), 1, false, 0});
    for (Case& c : cases) {
        LogCapture log;
        Course* course = Course::Create(c.model);
        // Goes empty once the node is destroyed, so it can be tested after Dispose, when the
        // course pointer must no longer be used.
        Ref<Node> node(&course->node());
        course->ClearEditorWidget();
        course->Activate();
        Frames(10);
        EXPECT_EQ(course->sections().size(), c.sections) << c.name;
        EXPECT_EQ(course->bossSection() != nullptr, c.boss) << c.name;
        // Counted over the whole scene, so a platform left by an earlier case would show here too.
        EXPECT_EQ(scene->FindAll<Platform>().size(), c.platforms) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.name;
        course->Dispose();
        Frames(2);
        EXPECT_FALSE(node) << c.name << ": the course node is gone";
        EXPECT_TRUE(scene->FindAll<CourseSection>().empty()) << c.name;
        EXPECT_TRUE(scene->FindAll<Platform>().empty()) << c.name;
    }
}

}  // namespace
}  // namespace dg
