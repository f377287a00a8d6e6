/*
 * Plays short courses to check what a car picks up on its way: keys that trail it and open doors,
 * and a power-up that shields it for a time. A test first writes ids into the fixture's grids,
 * then calls Play, which builds the course from them and puts the car on it. Frames run until the
 * car passes a row or the time is up, and the checks read the car, the death count and the sound
 * count.
 */
#include "driving/door.h"
#include "driving/key.h"
#include "driving/power_up.h"
#include "driving_support.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"

namespace dg::testing {
namespace {

using driving::Key;

class CarPickupTest : public DrivingFixture {
  protected:
    // The index is not checked, so callers first assert how many keys are held.
    int KeyValue(size_t i) const { return car->keys()[i]->value; }
};

TEST_F(CarPickupTest, KeysTrailTheCarAndOpenMatchingDoorsInPickUpOrder) {
    Road(300);
    above()(39, 30) = Entities::KEY_1;
    above()(39, 40) = Entities::KEY_2;
    above()(36, 70) = Entities::DOOR_MULTI;  // takes the first key held
    above()(36, 100) = Entities::DOOR_2;
    Play();
    NoPointer();
    while (carAt().y < 60 && GameClock::Time() < 10) Frame();
    // The loop also gives up after 10 s, so this stops the test if a key was missed. Row 60 is
    // past both keys but short of the door at row 70, so no key is spent yet.
    ASSERT_EQ(car->keys().size(), 2u);
    EXPECT_EQ(KeyValue(0), 1);
    EXPECT_EQ(KeyValue(1), 2);
    // The chain hangs behind the car, first key nearest.
    Vec2 k0 = car->keys()[0]->node().WorldPosition().xy();
    Vec2 k1 = car->keys()[1]->node().WorldPosition().xy();
    EXPECT_LT(k0.y, carAt().y);
    EXPECT_LT(k1.y, k0.y);
    EXPECT_LT(Distance(k0, carAt()), 14);
    EXPECT_LT(Distance(k1, k0), 14);
    EXPECT_EQ(sound->playCount(), 2);

    while (carAt().y < 90 && GameClock::Time() < 10) Frame();
    ASSERT_EQ(car->keys().size(), 1u);
    EXPECT_EQ(KeyValue(0), 2) << "the rainbow door took the yellow key, picked up first";
    while (carAt().y < 120 && GameClock::Time() < 12) Frame();
    EXPECT_TRUE(car->keys().empty());
    EXPECT_EQ(deaths, 0);
    // Two sounds from the pickups and one more for each door opened: 2 + 2.
    EXPECT_EQ(sound->playCount(), 4);
    Run(1);  // the used keys and doors pop and go
    EXPECT_TRUE(scene->FindAll<Key>().empty());
}

TEST_F(CarPickupTest, AKeyHeldAlreadyIsNotPickedUpTwice) {
    Road(300);
    above()(39, 30) = Entities::KEY_3;
    Play();
    NoPointer();
    while (car->keys().empty() && GameClock::Time() < 5) Frame();
    ASSERT_EQ(car->keys().size(), 1u);
    // The key now trails the car and keeps touching it.
    Run(2);
    EXPECT_EQ(car->keys().size(), 1u);
    EXPECT_EQ(sound->playCount(), 1);
}

TEST_F(CarPickupTest, AWrongKeyDoesNotOpenADoor) {
    Road(300);
    above()(39, 30) = Entities::KEY_1;
    above()(36, 60) = Entities::DOOR_3;
    Play();
    NoPointer();
    Run(6);
    // The death shows that the car did reach the shut door within the 6 s.
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(car->keys().size(), 1u) << "the key is kept";
    EXPECT_EQ(KeyValue(0), 1);
    EXPECT_EQ(scene->FindAll<driving::Door>().size(), 1u) << "and the door stays shut";
}

// Invulnerability shields from shots and beams, not from walls.
struct Threat {
    const char* name;
    // Takes the base fixture because InvulnerabilityTest is declared only further down.
    void (*build)(CarPickupTest&);
    bool shieldable;
};

class InvulnerabilityTest : public CarPickupTest,
                            public ::testing::WithParamInterface<std::tuple<Threat, bool>> {
  public:
    static void Bullet(CarPickupTest& t) {
        // Straight ahead, facing down the road: its bullets meet the car head on.
        t.above()(39, 55) = Entities::BULLET_TURRET + 4;
    }
    static void Laser(CarPickupTest& t) {
        // Off the road, facing left: the beam crosses it at row 36 while lethal.
        t.above()(56, 35) = Entities::LASER_TURRET + 2;
    }
    // Spans columns 30 to 49, the road's full width, so the car cannot pass beside it.
    static void Wall(CarPickupTest& t) { Fill(t.above(), 30, 40, 49, 41, Entities::WALL); }
};

TEST_P(InvulnerabilityTest, ShieldsFromShotsAndBeamsButNotWalls) {
    auto [threat, invulnerable] = GetParam();
    Road(300);
    // Row 12 is just ahead of the start at row 10, so the shield is on before the threat is met.
    if (invulnerable) above()(38, 12) = Entities::INVULNERABILITY_POWER_UP;
    threat.build(*this);
    Play();
    NoPointer();
    Run(3.4);
    // An invulnerable car at the wall gives !(true && false), a death; at the bullet !(true &&
    // true), none.
    bool dies = !(invulnerable && threat.shieldable);
    EXPECT_EQ(deaths, dies ? 1 : 0) << threat.name << (invulnerable ? " invulnerable" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Threats, InvulnerabilityTest,
    ::testing::Combine(::testing::Values(Threat{"bullet", InvulnerabilityTest::Bullet, true},
                                         Threat{"laser", InvulnerabilityTest::Laser, true},
                                         Threat{"wall", InvulnerabilityTest::Wall, false}),
                       ::testing::Bool()),
    [](const auto& info) {
        // GoogleTest needs unique names of letters, digits and underscores, such as "laser_plain",
        // so a threat's name may hold no spaces.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "_invulnerable" : "_plain");
    });

TEST_F(CarPickupTest, InvulnerabilityTintsTheCarAndWearsOff) {
    Road(300);
    above()(38, 12) = Entities::INVULNERABILITY_POWER_UP;
    Play();
    NoPointer();
    while (!car->Invulnerable() && GameClock::Time() < 2) Frame();
    ASSERT_TRUE(car->Invulnerable());
    EXPECT_NE(car->mainRenderer->color, (Color{1, 1, 1, 1}));
    // The wait ended on the first shielded frame, so the full duration plus 0.1 s runs past the
    // end.
    Run(driving::PowerUp::INVULNERABLE_DURATION + 0.1);
    EXPECT_FALSE(car->Invulnerable());
    EXPECT_EQ(car->mainRenderer->color, (Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace dg::testing
