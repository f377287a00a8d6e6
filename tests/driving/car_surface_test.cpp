#include <cmath>
#include <vector>

#include "driving_support.h"

namespace dg::testing {
namespace {

class CarSurfaceTest : public DrivingFixture {};

TEST_F(CarSurfaceTest, FourWheelsOnIceStartADrift) {
    Road(300);
    Fill(ground(), 30, 30, 49, 80, Entities::ICE_GROUND);
    Play();
    NoPointer();
    bool everDrifted = false;
    for (int i = 0; i < 240 && carAt().y < 75; ++i) {
        Frame();
        everDrifted = everDrifted || car->drifting();
    }
    EXPECT_TRUE(everDrifted);
    EXPECT_EQ(deaths, 0);
}

TEST_F(CarSurfaceTest, ThreeWheelsOnIceNeverForceADrift) {
    Road(300);
    // The right wheels run on ice all the way; of the left pair, two rows
    // apart, only one is ever on an icy row.
    for (int y = 30; y <= 80; ++y) {
        ground()(40, y) = Entities::ICE_GROUND;
        if (y % 4 < 2) ground()(39, y) = Entities::ICE_GROUND;
    }
    Play();
    NoPointer();
    for (int i = 0; i < 240 && carAt().y < 80; ++i) {
        Frame();
        ASSERT_FALSE(car->drifting()) << "at y " << carAt().y;
    }
}

TEST_F(CarSurfaceTest, RockLimitsTheSteeringAndTheTurn) {
    auto turnOver = [this](int id) {
        Fill(ground(), 0, 0, 79, 200, id);
        Fill(ground(), 35, 0, 45, 9, Entities::NORMAL_GROUND);  // the start stays ground
        Play();
        NoPointer();
        Run(1.5);  // up to speed
        float before = car->node().WorldRotation();
        Steer(1);
        Run(0.5);
        return std::pair{car->control(), car->node().WorldRotation() - before};
    };
    auto [rockControl, rockTurn] = turnOver(Entities::ROCK_GROUND);
    EXPECT_NEAR(rockControl, 0.7f, 1e-5f);
    EXPECT_FALSE(car->drifting());
    TearDownCourse();
    auto [groundControl, groundTurn] = turnOver(Entities::NORMAL_GROUND);
    EXPECT_NEAR(groundControl, 1.0f, 1e-5f);
    EXPECT_GT(rockTurn, 0);
    EXPECT_LT(rockTurn, groundTurn * 0.85f);
}

// Slow ground keeps the car crawling, so that every boost shows as a jump in speed.
struct BoostCase {
    int gap;  // rows between two boost strips
    int boosts;
};

class BoostTest : public CarSurfaceTest, public ::testing::WithParamInterface<BoostCase> {};

TEST_P(BoostTest, FiresOncePerSecondUnlessTheCarMovedFiveUnits) {
    Road(300);
    Fill(ground(), 30, 14, 49, 120, Entities::SLOW_II);
    Fill(ground(), 30, 20, 49, 20, Entities::BOOST);  // facing up
    Fill(ground(), 30, 20 + GetParam().gap, 49, 20 + GetParam().gap, Entities::BOOST);
    Play();
    NoPointer();
    int boosts = 0;
    float last = 0;
    while (GameClock::Time() < 6 && deaths == 0) {
        Frame();
        float now = car->speed().Length();
        if (now - last > 10) ++boosts;
        last = now;
    }
    EXPECT_EQ(boosts, GetParam().boosts) << "gap " << GetParam().gap;
    EXPECT_EQ(deaths, 0);
}

INSTANTIATE_TEST_SUITE_P(Gaps, BoostTest,
                         ::testing::Values(BoostCase{0, 1}, BoostCase{2, 1}, BoostCase{8, 2}));

struct MagnetCase {
    int id;
    bool faster;
};

class MagnetTest : public CarSurfaceTest, public ::testing::WithParamInterface<MagnetCase> {};

// Magnets work along the car's way: a pull magnet ahead draws it on, a push
// magnet holds it back.
TEST_P(MagnetTest, PullMagnetDrawsTheCarOnAndPushMagnetHoldsItBack) {
    Road(300);
    above()(39, 90) = GetParam().id;
    Play();
    NoPointer();
    while (carAt().y < 80 && GameClock::Time() < 10) Frame();
    float speed = car->speed().Length();
    if (GetParam().faster)
        EXPECT_GT(speed, Car::groundStat.SPEED + 3);
    else
        EXPECT_LT(speed, Car::groundStat.SPEED - 3);
    EXPECT_EQ(deaths, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MagnetTest,
                         ::testing::Values(MagnetCase{Entities::PULL_MAGNET, true},
                                           MagnetCase{Entities::PUSH_MAGNET, false}));

TEST_F(CarSurfaceTest, FlightEndsByCappingTheSpeedToCruise) {
    Road(359);
    above()(38, 16) = Entities::FLIGHT_POWER_UP;
    Play();
    NoPointer();
    while (car->GetPowerUpType() != driving::PowerUpType::FLIGHT && GameClock::Time() < 3) Frame();
    ASSERT_EQ(car->GetPowerUpType(), driving::PowerUpType::FLIGHT);
    Run(4);
    EXPECT_GT(car->speed().Length(), 30);
    EXPECT_FALSE(car->Grounded());
    while (car->GetPowerUpType() == driving::PowerUpType::FLIGHT) Frame();
    // Cut to cruise speed, give or take one tick of acceleration.
    EXPECT_NEAR(car->speed().Length(), Car::groundStat.SPEED, 0.2f);
    EXPECT_TRUE(car->Grounded());
    EXPECT_EQ(deaths, 0);
}

// A second power-up during a flight: immunity leaves the flight running,
// stasis ends it at once without cutting the speed.
TEST_F(CarSurfaceTest, ImmunityKeepsAFlightAndStasisEndsIt) {
    Road(359);
    above()(38, 16) = Entities::FLIGHT_POWER_UP;
    above()(38, 60) = Entities::INVULNERABILITY_POWER_UP;
    above()(38, 140) = Entities::STASIS_POWER_UP;
    Play();
    NoPointer();
    while (!car->Invulnerable() && GameClock::Time() < 6) Frame();
    ASSERT_TRUE(car->Invulnerable());
    EXPECT_EQ(car->GetPowerUpType(), driving::PowerUpType::FLIGHT);
    while (car->GetPowerUpType() != driving::PowerUpType::STASIS && GameClock::Time() < 8) Frame();
    ASSERT_EQ(car->GetPowerUpType(), driving::PowerUpType::STASIS);
    EXPECT_GT(car->speed().Length(), 30) << "stasis keeps the flying speed";
    EXPECT_TRUE(car->Grounded());
    EXPECT_EQ(deaths, 0);
}

TEST_F(CarSurfaceTest, StasisTurnsTheCarOnTheSpot) {
    Road();
    above()(38, 20) = Entities::STASIS_POWER_UP;
    Play();
    NoPointer();
    while (car->GetPowerUpType() != driving::PowerUpType::STASIS && GameClock::Time() < 3) Frame();
    ASSERT_EQ(car->GetPowerUpType(), driving::PowerUpType::STASIS);
    Frame();
    Steer(1);
    Vec2 at = carAt();
    float heading = car->node().WorldRotation();
    Run(1);
    EXPECT_NEAR(Distance(carAt(), at), 0, 1e-4f);
    // 67.5 degrees per scaled second at full control.
    EXPECT_NEAR(car->node().WorldRotation() - heading, 67.5f * 0.9f, 2.5f);
    EXPECT_EQ(deaths, 0);
}

}  // namespace
}  // namespace dg::testing
