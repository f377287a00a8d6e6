#include <cmath>

#include "course/course_behaviour.h"
#include "course/course_section.h"
#include "course/layer_tags.h"
#include "driving/bullet_turret.h"
#include "driving/friendly_missile.h"
#include "driving/laser_turret.h"
#include "driving/missile_turret.h"
#include "driving/projectile.h"
#include "driving/thwomp.h"
#include "driving_support.h"
#include "platform/layers.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace dg::testing {
namespace {

using driving::Missile;
using driving::Projectile;

class TurretTest : public DrivingFixture {
  protected:
    // The boss band's body: the model's top rows, hovering ahead of the car in a fight.
    void BossGround(int x0 = 2, int x1 = 77) {
        Fill(ground(), x0, CourseModel::HEIGHT - Course::FIGHT_BOSS_SIZE + 2, x1,
             CourseModel::HEIGHT - 2, Entities::BOSS_GROUND);
    }
    size_t Shots() const { return scene->FindAll<Projectile>().size(); }
    // Plays the course with no car at all.
    void Arm() {
        course = Course::Create(model);
        course->ClearEditorWidget();
        course->Activate();
    }
};

TEST_F(TurretTest, ABulletTurretFiresAtOnceAndEveryTwoAndAHalfSecondsWithNoCar) {
    above()(39, 100) = Entities::BULLET_TURRET;  // up, into open sky
    Arm();
    struct Sample {
        double at;
        size_t shots;
    } samples[] = {{0.05, 1}, {2.45, 1}, {2.55, 2}, {4.95, 2}, {5.05, 3}};
    for (const Sample& s : samples) {
        Run(s.at - GameClock::TimePrecise());
        EXPECT_EQ(Shots(), s.shots) << "at " << s.at;
    }
    // Bullets fly along the turret's facing at 8 x 0.9.
    auto shots = scene->FindAll<Projectile>();
    Vec2 v = shots.front()->node().GetBehaviour<RigidBody>()->velocity();
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 7.2f, 1e-4f);
}

TEST_F(TurretTest, ABulletThatMissesLeavesWithTheCourseArea) {
    above()(39, 300) = Entities::BULLET_TURRET;
    Arm();
    Frame();
    ASSERT_EQ(Shots(), 1u);
    Run(16);  // 7.2 units a second takes it past the top of the course
    for (Projectile* p : scene->FindAll<Projectile>())
        EXPECT_LT(p->node().WorldPosition().y, 400) << "a bullet beyond the course area";
}

TEST_F(TurretTest, BossTurretsStaySilentUntilTheBossIsHit) {
    above()(39, 100) = Entities::BULLET_TURRET;
    Arm();
    for (auto* b : scene->FindAll<CourseBehaviour>()) b->isBoss = true;
    Run(1);
    EXPECT_EQ(Shots(), 0u);
    course->HitBoss();
    Run(0.5);
    EXPECT_EQ(Shots(), 0u);
    Run(0.2);
    EXPECT_EQ(Shots(), 1u);
}

TEST_F(TurretTest, AMissileHomesAtFiftyDegreesPerScaledSecond) {
    Fill(ground(), 55, 0, 65, 300, Entities::NORMAL_GROUND);
    above()(39, 10) = Entities::MISSILE_TURRET;  // facing up, beside the car's road
    Play({60, 10});
    NoPointer();
    Node* missile = nullptr;
    while (!missile && GameClock::Time() < 5) {
        Frame(0.02f);
        auto all = scene->FindAll<Missile>();
        if (!all.empty()) missile = &all.front()->node();
    }
    ASSERT_NE(missile, nullptr);
    auto* body = missile->GetBehaviour<RigidBody>();
    Frame(0.02f);
    float speed = body->velocity().Length();
    EXPECT_NEAR(speed, 16 * 0.9f, 1e-3f);
    // One physics step per frame: each turns it by 0.02 x 0.9 x 50 degrees toward the car.
    for (int i = 0; i < 5; ++i) {
        Vec2 v0 = body->velocity();
        Frame(0.02f);
        Vec2 v1 = body->velocity();
        float turned = std::atan2(Cross(v0, v1), Dot(v0, v1)) * kRad2Deg;
        EXPECT_NEAR(turned, -0.9f, 1e-3f) << "step " << i;  // the car is to its right
        EXPECT_NEAR(v1.Length(), speed, 1e-3f);
    }
    EXPECT_NEAR(missile->WorldRotation(),
                std::atan2(body->velocity().y, body->velocity().x) * kRad2Deg, 1e-3f);
}

TEST_F(TurretTest, AMissileTurretKeepsOneMissileInFlight) {
    Road(300);
    above()(39, 150) = Entities::MISSILE_TURRET + 4;  // facing down the road
    Play();
    NoPointer();
    size_t most = 0;
    for (int i = 0; i < 300; ++i) {
        Frame();
        most = std::max(most, scene->FindAll<Missile>().size());
    }
    EXPECT_EQ(most, 1u);
}

// When a missile turret holds its fire.
struct HoldCase {
    const char* name;
    int id;      // placed at (39, 60), the car coming up the road from row 10
    bool wall;   // a wall across the road between them
    int carRow;  // where the car stands still
};

class MissileHoldTest : public TurretTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(MissileHoldTest, HoldsItsFire) {
    const HoldCase& c = GetParam();
    Road(300);
    above()(39, 60) = c.id;
    if (c.wall) Fill(above(), 30, 40, 49, 41, Entities::WALL);
    Play({40, static_cast<float>(c.carRow)});
    car->SetEnabled(false);
    Run(2);
    EXPECT_TRUE(scene->FindAll<Missile>().empty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, MissileHoldTest,
    ::testing::Values(HoldCase{"car_behind_it", Entities::MISSILE_TURRET, false, 20},
                      HoldCase{"wall_between", Entities::MISSILE_TURRET + 4, true, 20},
                      HoldCase{"beyond_120", Entities::MISSILE_TURRET + 4, false, -70}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurretTest, ASeekingBulletTurretAimsWithinSixtyAndFiresWithinForty) {
    Road(300);
    above()(69, 9) = Entities::SEEKING_BULLET_TURRET;    // 30 to the right of the car
    above()(69, 109) = Entities::SEEKING_BULLET_TURRET;  // 50 to the right and 90 up: out of reach
    above()(9, 59) = Entities::SEEKING_BULLET_TURRET;    // 50 away: aims, holds its fire
    Play();
    car->SetEnabled(false);
    Run(0.2);
    auto at = [this](float x, float y) -> Node& {
        for (auto* t : scene->FindAll<driving::SeekingBulletTurret>())
            if (Distance(t->node().WorldPosition().xy(), {x, y}) < 0.5f) return t->node();
        ADD_FAILURE() << "no turret at " << x << ", " << y;
        return car->node();
    };
    // Turned toward the car: its up now points at (40, 10).
    EXPECT_NEAR(at(70, 10).WorldRotation(), 90, 3);
    EXPECT_NEAR(at(70, 110).WorldRotation(), 0, 1e-4f) << "beyond 60 it freezes";
    Node& far = at(10, 60);
    Vec2 toCar = (carAt() - far.WorldPosition().xy()).Normalized();
    EXPECT_NEAR(Dot(far.Up(), toCar), 1, 1e-3f);
    size_t shots = Shots();
    EXPECT_EQ(shots, 1u) << "only the near one fires";
}

// When the beam crosses the road, and what it meets.
struct LaserCase {
    const char* name;
    int row;    // the beam crosses the road at row + 1
    bool wall;  // a wall between the turret and the road
    bool kills;
};

class LaserTest : public TurretTest, public ::testing::WithParamInterface<LaserCase> {};

TEST_P(LaserTest, KillsOnlyInItsLethalWindowAndNotThroughAWall) {
    const LaserCase& c = GetParam();
    Road(300);
    above()(56, c.row) = Entities::LASER_TURRET + 2;  // facing left, across the road
    if (c.wall) Fill(above(), 52, c.row - 2, 53, c.row + 3, Entities::WALL);
    Play();
    NoPointer();
    Run(4);
    EXPECT_EQ(deaths, c.kills ? 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Windows, LaserTest,
                         ::testing::Values(LaserCase{"crossed_while_warning", 15, false, false},
                                           LaserCase{"crossed_while_lethal", 35, false, true},
                                           LaserCase{"shielded_by_a_wall", 35, true, false},
                                           LaserCase{"crossed_after_it_ended", 80, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurretTest, ALaserTurretShowsItsAimBetweenBeams) {
    above()(39, 100) = Entities::LASER_TURRET;
    Arm();
    auto* turret = scene->FindAll<driving::LaserTurret>().front();
    Frames(2);
    ASSERT_NE(turret->gun().laser(), nullptr);
    EXPECT_FALSE(turret->gun().sight()->node().activeSelf());
    Run(3.4);
    EXPECT_EQ(turret->gun().laser(), nullptr);
    EXPECT_TRUE(turret->gun().sight()->node().activeSelf());
    Run(2.7);
    EXPECT_NE(turret->gun().laser(), nullptr) << "the next beam, 6 s after the first";
}

TEST_F(TurretTest, ASeekingLaserTurretWithTheCarRightOverItKeepsItsFacing) {
    Road();
    above()(39, 9) = Entities::SEEKING_LASER_TURRET;  // its centre is the car's start
    Play({40, 10});
    car->SetEnabled(false);  // stands still over it
    Frames(3);
    auto* turret = scene->FindAll<driving::SeekingLaserTurret>().front();
    float r = turret->node().WorldRotation();
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_NEAR(r, 0, 1e-4f);
}

TEST_F(TurretTest, ASeekingLaserTurretTurnsTowardTheCar) {
    Road();
    above()(59, 9) = Entities::SEEKING_LASER_TURRET;  // facing up, the car 20 to its left
    Play();
    car->SetEnabled(false);
    Frames(30);
    auto* turret = scene->FindAll<driving::SeekingLaserTurret>().front();
    EXPECT_GT(turret->node().WorldRotation(), 5);   // turning counter-clockwise, toward the car
    EXPECT_LT(turret->node().WorldRotation(), 90);  // and not past it
}

struct ThwompCase {
    const char* name;
    int id;
    bool wall;
    bool launches;
};

class ThwompTest : public TurretTest, public ::testing::WithParamInterface<ThwompCase> {};

TEST_P(ThwompTest, LaunchesWhenTheCarLinesUp) {
    const ThwompCase& c = GetParam();
    Road(300);
    // Beside the road, its middle row 41; a directed one faces left.
    if (c.id == Entities::THWOMP)
        above()(55, 40) = c.id;
    else
        above()(54, 39) = c.id;
    if (c.wall) Fill(above(), 51, 37, 52, 45, Entities::WALL);
    Play();
    NoPointer();
    auto* thwomp = scene->FindAll<driving::Thwomp>().front();
    Vec2 start = thwomp->node().WorldPosition().xy();
    while (carAt().y < 38) Frame();
    EXPECT_FALSE(thwomp->moving()) << c.name;
    Run(1);
    EXPECT_EQ(thwomp->moving(), c.launches) << c.name;
    Vec2 now = thwomp->node().WorldPosition().xy();
    if (c.launches) {
        EXPECT_LT(now.x, start.x - 3) << "it flies at the car's row";
        EXPECT_NEAR(now.y, start.y, 0.1f);
    } else {
        EXPECT_EQ(now, start);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThwompTest,
    ::testing::Values(ThwompCase{"crusher", Entities::THWOMP, false, true},
                      ThwompCase{"crusher_behind_a_wall", Entities::THWOMP, true, false},
                      ThwompCase{"directed_facing_left", Entities::DIRECTION_THWOMP + 2, false,
                                 true},
                      ThwompCase{"directed_facing_up", Entities::DIRECTION_THWOMP, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurretTest, SixFriendlyMissileHitsBeatTheBoss) {
    model.isFight = true;
    Road(300);
    BossGround();
    for (int i = 0; i < 6; ++i) above()(39, 20 + 5 * i) = Entities::FRIENDLY_BULLET;
    Play();
    ASSERT_TRUE(course->bossSection());
    NoPointer();
    double firstHitAt = -1;
    while (GameClock::Time() < 8) {
        int before = course->bossHP;
        Frame();
        if (before == Course::MAX_BOSS_HP && course->bossHP < before)
            firstHitAt = GameClock::TimePrecise();
    }
    EXPECT_EQ(course->bossHP, 0);
    ASSERT_GT(firstHitAt, 0);
    EXPECT_NEAR(course->activateBossAt, firstHitAt + 0.6, 0.05);
    EXPECT_TRUE(scene->FindAll<driving::FriendlyMissile>().empty());
    EXPECT_EQ(deaths, 0);
    // A chime for each launch and a bang for each hit.
    EXPECT_EQ(sound->playCount(), 12);
    ASSERT_TRUE(sound->lastClip());
    EXPECT_EQ(sound->lastClip()->name, Assets::assets->explosionClip);
}

TEST_F(TurretTest, BossTurretsShootOutOfTheBossBand) {
    model.isFight = true;
    BossGround();
    // Facing down the course, in the middle of the boss's ground.
    above()(39, CourseModel::HEIGHT - 30) = Entities::BULLET_TURRET + 4;
    Arm();
    course->HitBoss();
    Run(0.7);
    ASSERT_EQ(Shots(), 1u);
    const float bandBottom = course->bossSection()->node().WorldPosition().y;
    Run(5);  // 7.2 units a second: about 32 units down, out of the band
    auto shots = scene->FindAll<Projectile>();
    ASSERT_FALSE(shots.empty()) << "the boss's own outline stopped its bullet";
    EXPECT_LT(shots.front()->node().WorldPosition().y, bandBottom);
}

TEST_F(TurretTest, TheCarPassesUnderTheBossBandUnhindered) {
    model.isFight = true;
    Road(300);
    BossGround(2, 40);  // its right edge runs under the middle of the car
    Play();
    // Without a car to follow the band stays at 120, right across the road.
    auto findCar = Course::findCar;
    Course::findCar = nullptr;
    NoPointer();
    const float band = course->bossSection()->node().WorldPosition().y;
    float drift = 0;
    while (carAt().y < band + 70 && GameClock::Time() < 30 && deaths == 0) {
        Frame();
        drift = std::max(drift, std::fabs(carAt().x - 40));
    }
    Course::findCar = findCar;
    EXPECT_EQ(deaths, 0);
    EXPECT_GT(carAt().y, band + 70);
    EXPECT_LT(drift, 0.01f) << "shoved aside by the boss's outline";
    EXPECT_NEAR(car->node().WorldRotation(), 90, 0.01f);
}

TEST_F(TurretTest, AFriendlyMissileTouchedTwiceIsLaunchedOnce) {
    Road(300);
    above()(39, 20) = Entities::FRIENDLY_BULLET;
    Play();
    auto* missile = scene->FindAll<driving::FriendlyMissile>().front();
    missile->Fire();
    missile->Fire();
    EXPECT_TRUE(missile->fired());
    EXPECT_EQ(sound->playCount(), 1);
    EXPECT_EQ(missile->node().layer, Layers::Get(LayerTags::FRIENDLY_PROJECTILE_ARMED));
}

}  // namespace
}  // namespace dg::testing
