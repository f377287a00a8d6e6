/*
 * Exercises the pieces a car meets on a course: tiles, power-ups, blades, shots, mirrors and skid
 * marks, along with some static helpers of the car and the keys. The helpers are called directly
 * with tables of inputs, while the scene tests step simulated time and watch what happens to
 * nodes. Cells go into the model's layers before the course is built from them, by Play() or
 * Course::Create(). After that Frame() and Run() advance the clock between checks. Nodes expected
 * to be deleted on the way are held by Ref, which tests false once its node is gone.
 */
#include <cmath>

#include "course/course_behaviour.h"
#include "course/layer_tags.h"
#include "driving/disappear_tile.h"
#include "driving/key.h"
#include "driving/motion.h"
#include "driving/power_up.h"
#include "driving/projectile.h"
#include "driving/rotating_blade.h"
#include "driving_support.h"
#include "platform/game_clock.h"
#include "platform/layers.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"

namespace dg::testing {
namespace {

using driving::DisappearTile;
using driving::Key;
using driving::PowerUp;
using driving::PowerUpType;

TEST(PowerUpDurations, ByType) {
    struct Case {
        // An int rather than the enum, so that the table can also hold -1, which must give 0
        // seconds just as types 0 and 4 do.
        int type;
        float seconds;
    } cases[] = {{0, 0}, {1, 6.5f / 0.9f}, {2, 6.0f / 0.9f}, {3, 1.5f / 0.9f}, {4, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PowerUp::GetDuration(static_cast<PowerUpType>(c.type)), c.seconds)
            << "type " << c.type;
}

TEST(KeyTween, EasesInAndOut) {
    struct Case {
        // The values fit a cosine ease, (1 - cos(pi t)) / 2: at t = 0.25 that is (1 - 0.7071068) /
        // 2 = 0.1464466. A linear tween would pass the other three rows, so this one pins the
        // curve.
        float t, value;
    } cases[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {0.25f, 0.1464466f}};
    for (const Case& c : cases) EXPECT_NEAR(Key::Tween(c.t), c.value, 1e-6f) << c.t;
}

TEST(IntersectionPoint, LineAndCircle) {
    // The order of the two hits matters: travelling from x = -5 to x = 5, the farther crossing at
    // x = 2 comes first and the nearer one at x = -2 second.
    auto hit = Car::IntersectionPoint({-5, 0}, {5, 0}, {0, 0}, 2);
    EXPECT_NEAR(hit[0].x, 2, 1e-5f);
    EXPECT_NEAR(hit[1].x, -2, 1e-5f);
    // This line passes 3 from the centre of a circle of radius 2. A miss is reported as two zero
    // vectors, not as an empty result.
    auto miss = Car::IntersectionPoint({-5, 3}, {5, 3}, {0, 0}, 2);
    EXPECT_EQ(miss[0], (Vec2{}));
    EXPECT_EQ(miss[1], (Vec2{}));
    auto point = Car::IntersectionPoint({1, 1}, {1, 1}, {0, 0}, 2);  // no line at all
    EXPECT_EQ(point[0], (Vec2{}));
}

class PointerTest : public SceneFixture {};

TEST_F(PointerTest, SteeringZoneDeadZoneAndSaturation) {
    // With a width of 1000 the centre is x = 500, and here full steering is reached 150 pixels
    // from it, left being positive. The first tenth of that is dead and the rest is rescaled to
    // start at 0: x = 425 is 75 / 150 = 0.5, giving (0.5 - 0.1) / 0.9 = 0.444, while x = 514 is 14
    // / 150 = 0.093 and gives 0.
    Screen::Set(1000, 600);
    struct Case {
        float x;  // pointer, pixels from the left
        float control;
    } cases[] = {{500, 0},
                 {514, 0},
                 {486, 0},
                 {350, 1},
                 {0, 1},
                 {650, -1},
                 {1000, -1},
                 {425, (0.5f - 0.1f) / 0.9f},
                 {575, -(0.5f - 0.1f) / 0.9f}};
    Input::SetMousePresent(true);
    for (const Case& c : cases) {
        Input::SetMousePosition({c.x, 10});
        EXPECT_NEAR(Car::PointerControl(), c.control, 1e-5f) << "x " << c.x;
    }
    Input::SetMousePresent(false);
    EXPECT_EQ(Car::PointerControl(), 0) << "no pointer, no steering";
    Input::TouchBegin(1, {350, 10});
    EXPECT_NEAR(Car::PointerControl(), 1, 1e-5f) << "a touch steers too";
    // The size is set through a static call, so it is put back for whatever runs next.
    Screen::Set(1280, 720);
}

class PiecesTest : public DrivingFixture {};

TEST_F(PiecesTest, DisappearPopsThenShrinksByTheXScaleAndDestroys) {
    Node* n = scene->CreateNode("piece");
    // Three different scales show which axis the animation starts from: a peak of 2.4 can only
    // come from x, as y would give 3.6 and z 1.2.
    n->localScale = {2, 3, 1};
    auto* b = n->AddBehaviour<driving::Rotator>();
    Frame();
    Key::Disappear(*b, 0.6f);
    float most = 0;
    Ref<Node> alive(n);  // the node is deleted once it has shrunk away
    // The Ref is tested before n is touched, because n dangles once the node is deleted. The first
    // pass runs before any frame, so Disappear itself must already have evened out the three
    // scales. The time limit ends the loop if the node never goes.
    while (alive && alive->isAlive() && GameClock::Time() < 2) {
        most = std::max(most, n->localScale.x);
        EXPECT_EQ(n->localScale.x, n->localScale.y);
        EXPECT_EQ(n->localScale.x, n->localScale.z);
        Frame();
    }
    EXPECT_NEAR(most, 2.4f, 0.05f);  // popped to 1.2 of the x scale
    Frame();
    EXPECT_EQ(scene->FindNode("piece"), nullptr);
}

TEST_F(PiecesTest, ALaterDeleteKeepsANeighbourAliveUntilASecondAfterIt) {
    Road();
    Fill(ground(), 35, 50, 39, 50, Entities::EPHEMERAL);  // a row of five
    Play();
    // A disabled car cannot set off tiles of its own, which leaves the two Delete() calls as the
    // only cause.
    car->SetEnabled(false);
    auto tiles = scene->FindAll<DisappearTile>();
    ASSERT_EQ(tiles.size(), 5u);
    std::vector<Ref<Node>> row;
    for (auto* t : tiles) row.emplace_back(&t->node());
    // The indices stand for places along the row, so FindAll must return the tiles in that order.
    // This call marks tiles 0 to 2 at time 0, due at 1.0. The call at 0.5 marks tiles 2 to 4, due
    // at 1.5, which moves the middle one back. The checks at 1.1 and 1.6 fall just after each
    // deadline.
    tiles[0]->Delete();  // reaches the tiles 1 and 2 away
    Run(0.5);
    tiles[4]->Delete();  // reaches the middle one again
    Run(0.6);
    EXPECT_FALSE(row[0]) << "gone a second after the first call";
    EXPECT_FALSE(row[1]);
    EXPECT_TRUE(row[2]) << "kept by the later call";
    EXPECT_TRUE(row[3]);
    EXPECT_TRUE(row[4]);
    Run(0.5);
    for (auto& t : row) EXPECT_FALSE(t);
}

TEST_F(PiecesTest, DrivingOverEphemeralTilesMakesThemVanishBehindTheCar) {
    Road(300);
    Fill(ground(), 30, 40, 49, 60, Entities::EPHEMERAL);
    Play();
    NoPointer();
    std::vector<Ref<Node>> tiles;
    for (auto* t : scene->FindAll<DisappearTile>()) tiles.emplace_back(&t->node());
    ASSERT_EQ(tiles.size(), 20u * 21u);
    auto at = [](const Ref<Node>& t) { return t->WorldPosition().xy(); };
    while (carAt().y < 50) Frame();
    // Halfway: the tiles passed over are fading, those well ahead are not.
    for (auto& t : tiles) {
        // Each Ref is dereferenced without a test, so no tile may have been deleted yet when the
        // car reaches row 50.
        auto* tile = t->GetBehaviour<DisappearTile>();
        Vec2 p = at(t);
        if (std::fabs(p.x - 40) < 1 && p.y < carAt().y - 2) {
            EXPECT_TRUE(tile->dying()) << p.y;
        }
        // Tiles from 2 behind to 5 ahead of the car are left unchecked, since touching one tile
        // also marks its neighbours and those just ahead may be fading already.
        if (p.y > carAt().y + 5) {
            EXPECT_FALSE(tile->dying()) << p.y;
        }
    }
    // Positions are copied while the nodes still exist, because the final loop needs them for
    // tiles that are gone by then.
    std::vector<Vec2> placed;
    for (auto& t : tiles) placed.push_back(at(t));
    while (carAt().y < 70) Frame();
    Run(1.2);
    EXPECT_EQ(deaths, 0) << "the tiles held while the car was on them";
    // Gone under the wheels and within three of them; the rest stay.
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Distance to the nearer of the two tile columns under the car's centre line, 39.5 and
        // 40.5. A tile at 42.5 is 2 away and falls under neither check below; one at 44.5 is 4
        // away and must remain.
        float fromPath = std::min(std::fabs(placed[i].x - 39.5f), std::fabs(placed[i].x - 40.5f));
        if (fromPath < 0.5f) {
            EXPECT_FALSE(tiles[i]) << placed[i].x << "," << placed[i].y;
        }
        if (fromPath > 3) {
            EXPECT_TRUE(tiles[i]) << placed[i].x << "," << placed[i].y;
        }
    }
}

TEST_F(PiecesTest, APowerUpBobsAroundItsPlaceInItsParentsFrame) {
    above()(38, 50) = Entities::FLIGHT_POWER_UP;
    Road();
    Play();
    car->SetEnabled(false);
    auto* p = scene->FindAll<PowerUp>().front();
    Node& parent = *p->node().parent();
    Vec3 placed = p->node().localPosition;
    float low = 1e9f, high = -1e9f;
    // The frames must cover both the top and the bottom of the swing, or high and low would fall
    // short of 0.3.
    for (int i = 0; i < 120; ++i) {
        Frame();
        low = std::min(low, p->node().localPosition.y - placed.y);
        high = std::max(high, p->node().localPosition.y - placed.y);
        EXPECT_EQ(p->node().localPosition.x, placed.x);
    }
    EXPECT_NEAR(high, 0.3f, 0.02f);
    EXPECT_NEAR(low, -0.3f, 0.02f);
    // Moving the parent carries the bobbing piece along.
    parent.localPosition.x += 5;
    Frame();
    // Compares a world x with a local one, which works only while the parent's frame starts out
    // aligned with the world's in x.
    EXPECT_NEAR(p->node().WorldPosition().x, placed.x + 5, 1e-4f);
}

TEST_F(PiecesTest, BladesSweepAtEightyOneDegreesASecondEachTheirWay) {
    Road();
    above()(20, 100) = Entities::ROTATING_BLADE_LEFT;
    above()(60, 100) = Entities::ROTATING_BLADE_RIGHT;
    Play();
    car->SetEnabled(false);
    auto blades = scene->FindAll<driving::RotatingBlade>();
    ASSERT_EQ(blades.size(), 2u);
    Frame();
    float a0 = blades[0]->node().WorldRotation(), b0 = blades[1]->node().WorldRotation();
    Run(0.5);
    // 81 degrees a second for 0.5 s is 40.5, positive for the left blade and negative for the
    // right. blades[0] has to be the left one, so the order FindAll returns matters here too.
    EXPECT_NEAR(DeltaAngle(a0, blades[0]->node().WorldRotation()), 40.5f, 0.5f);
    EXPECT_NEAR(DeltaAngle(b0, blades[1]->node().WorldRotation()), -40.5f, 0.5f);
}

TEST_F(PiecesTest, APausedBladeSweepsOnFromWhereItStopped) {
    Road();
    above()(20, 100) = Entities::ROTATING_BLADE_LEFT;
    Play();
    car->SetEnabled(false);
    auto* blade = scene->FindAll<driving::RotatingBlade>().front();
    Run(0.5);
    for (auto* b : scene->FindAll<CourseBehaviour>()) b->Deactivate();
    float stopped = blade->node().WorldRotation();
    Run(2);
    EXPECT_EQ(blade->node().WorldRotation(), stopped);
    for (auto* b : scene->FindAll<CourseBehaviour>()) b->Activate();
    Frame();
    // The 2 degrees leave room for the sweep of the one frame just run. Had the 2 s pause counted,
    // the blade would have jumped by 162.
    EXPECT_NEAR(DeltaAngle(stopped, blade->node().WorldRotation()), 0, 2) << "no jump";
}

TEST_F(PiecesTest, ASpentShotPopsAwayOverSixTenthsOfASecond) {
    Fill(above(), 30, 60, 49, 62, Entities::WALL);
    above()(39, 50) = Entities::BULLET_TURRET;  // facing the wall, 9 rows off
    // The course is built by hand instead of through Play(), as this test needs neither ground nor
    // a car.
    course = Course::Create(model);
    course->ClearEditorWidget();
    course->Activate();
    Frame();
    auto shots = scene->FindAll<driving::Projectile>();
    ASSERT_EQ(shots.size(), 1u);
    Ref<Node> shot(&shots[0]->node());
    while (shot && !shots[0]->spent() && GameClock::Time() < 3) Frame();
    ASSERT_TRUE(shot);
    EXPECT_LT(shot->WorldPosition().y, 61) << "stopped at the wall";
    // Still present 0.5 s after being spent and gone at 0.7, which brackets the 0.6 s of the pop.
    Run(0.5);
    EXPECT_TRUE(shot);
    Run(0.2);
    EXPECT_FALSE(shot);
}

TEST_F(PiecesTest, AMirrorReflectsTheCarOncePerTenthOfASecond) {
    Fill(ground(), 0, 0, 79, 200, Entities::NORMAL_GROUND);
    // No placed kind carries mirrors; a course of the future might.
    Node* mirror = scene->CreateNode("Mirror");
    mirror->tag = "mirror";
    mirror->layer = Layers::Get(LayerTags::TERRAIN_LAYER);
    mirror->localPosition = {40, 40, -0.3f};
    mirror->localRotation = 90;  // its +x along world up: it turns the car back
    auto* box = mirror->AddBehaviour<BoxCollider>();
    // Turned by 90 degrees, the box reaches 20 units across the road and only 1 along it, so the
    // car driving up x = 40 cannot miss it.
    box->size = {1, 20, 0.1f};  // thin along its normal
    box->isTrigger = true;
    Play();
    NoPointer();
    // With one tick per frame, every turn of the velocity is seen.
    const float tick = GameClock::FixedDeltaTime();
    int reflections = 0;
    while (carAt().y < 38 && GameClock::Time() < 5) Frame(tick);
    for (int i = 0; i < 15; ++i) {
        float before = car->speed().y;
        Frame(tick);
        // Adds 1 whenever the vertical direction flips within a tick. The final heading alone
        // would not do: three reflections also leave the car going down.
        reflections += (before > 0) != (car->speed().y > 0);
    }
    EXPECT_EQ(reflections, 1) << "its wheels stay over the mirror for several ticks";
    EXPECT_LT(car->speed().y, 0) << "reflected: heading back down";
    EXPECT_NEAR(DeltaAngle(car->node().WorldRotation(), -90), 0, 1);
    EXPECT_EQ(deaths, 0);
}

TEST_F(PiecesTest, SkidMarksFollowADriftEveryThirdTick) {
    Fill(ground(), 0, 0, 79, 300, Entities::ICE_GROUND);
    // Overwrites part of the ice, so the car starts with grip and meets the ice from row 13 on,
    // already steering.
    Fill(ground(), 35, 0, 45, 12, Entities::NORMAL_GROUND);
    Play();
    Steer(0.5f);
    // One physics tick per frame: the tick of each new mark is seen.
    const float tick = GameClock::FixedDeltaTime();
    std::vector<int> markTicks;
    bool drifting = false, everDrifted = false;
    int marks = 0;
    for (int i = 0; i < 150; ++i) {
        Frame(tick);
        int now = car->particleCount();
        if (now != marks) {
            // Here drifting still holds the state from the end of the previous tick, because it is
            // refreshed only after this check. Moving that update up would test the wrong tick.
            EXPECT_TRUE(drifting) << "a mark at tick " << i << " without a drift";
            EXPECT_EQ(now - marks, 4) << "one under each wheel, tick " << i;
            markTicks.push_back(i);
        }
        marks = now;
        drifting = car->drifting();
        everDrifted = everDrifted || drifting;
    }
    ASSERT_TRUE(everDrifted);
    // The even spacing checked below presumes one unbroken drift, so it must still be going on at
    // the end.
    ASSERT_TRUE(car->drifting());
    ASSERT_GT(markTicks.size(), 20u);
    for (size_t k = 1; k < markTicks.size(); ++k)
        EXPECT_EQ(markTicks[k] - markTicks[k - 1], 3) << "mark " << k;
    // Counts the mark nodes in the scene against the car's own tally, so a mark that was counted
    // but not created, or removed early, would show.
    auto all = SkidMarks();
    EXPECT_EQ(static_cast<int>(all.size()), car->particleCount());
    for (const Node* n : all) EXPECT_EQ(n->tag, LayerTags::DELETE_TAG);
}

}  // namespace
}  // namespace dg::testing
