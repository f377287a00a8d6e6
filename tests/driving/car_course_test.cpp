#include <cmath>

#include "course/layer_tags.h"
#include "driving_support.h"

namespace dg::testing {
namespace {

class CarCourseTest : public DrivingFixture {};

TEST_F(CarCourseTest, StartsFromRestAndReachesCruiseSpeedOnAStraightRoad) {
    Road();
    Play();
    NoPointer();
    Run(0.5);
    EXPECT_GT(car->speed().Length(), 2.0f);
    EXPECT_LT(car->speed().Length(), 10.0f);
    Run(4);
    EXPECT_NEAR(car->speed().Length(), Car::groundStat.SPEED, 0.3f);
    EXPECT_NEAR(carAt().x, 40, 1e-3f);  // no pointer: straight ahead
    EXPECT_GT(carAt().y, 40);
    EXPECT_EQ(deaths, 0);
}

TEST_F(CarCourseTest, AStraightCourseIsWonAtTheFinish) {
    Road();
    ground()(36, 60) = Entities::FINISH;
    Play();
    NoPointer();
    Run(8);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(car->dead());
    // It stops where it won.
    Vec2 at = carAt();
    Run(1);
    EXPECT_EQ(carAt(), at);
}

// Things that end a run, each killing exactly once.
struct Fatal {
    const char* name;
    void (*build)(DrivingFixture&);
};

class FatalTest : public CarCourseTest, public ::testing::WithParamInterface<Fatal> {};

TEST_P(FatalTest, KillsOnce) {
    GetParam().build(*this);
    Play();
    NoPointer();
    Run(6);
    EXPECT_EQ(deaths, 1) << GetParam().name;
    EXPECT_EQ(wins, 0);
    EXPECT_TRUE(car->dead());
    EXPECT_LT(carAt().y, 60) << "it died where it met it";
}

void Wall(DrivingFixture& f) {
    f.Road();
    DrivingFixture::Fill(f.above(), 30, 40, 49, 43, Entities::WALL);
}
void WrongWayGate(DrivingFixture& f) {
    f.Road();
    f.above()(36, 40) = Entities::ONEWAY + 4;  // passes downward only
}
void DoorWithoutKey(DrivingFixture& f) {
    f.Road();
    f.above()(36, 40) = Entities::DOOR_1;
}
void OffTheGround(DrivingFixture& f) {
    DrivingFixture::Fill(f.ground(), 30, 0, 49, 40, Entities::NORMAL_GROUND);
}
void Mine(DrivingFixture& f) {
    f.Road();
    f.above()(39, 40) = Entities::MINE;
}
void Blade(DrivingFixture& f) {
    f.Road();
    f.above()(40, 40) = Entities::ROTATING_BLADE_LEFT;
}

INSTANTIATE_TEST_SUITE_P(Fatal, FatalTest,
                         ::testing::Values(Fatal{"wall", Wall},
                                           Fatal{"wrong-way gate", WrongWayGate},
                                           Fatal{"door without key", DoorWithoutKey},
                                           Fatal{"off the ground", OffTheGround},
                                           Fatal{"mine", Mine}, Fatal{"blade", Blade}),
                         [](const auto& info) {
                             std::string s = info.param.name;
                             for (char& c : s)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

// The first of win and loss stands: afterwards neither the surfaces nor
// the calls of others change it.
TEST_F(CarCourseTest, AfterAWinNoWallKillsAndAfterALossNoFinishWins) {
    // A win, then the car is put over a wall.
    Road();
    ground()(36, 40) = Entities::FINISH;
    Fill(above(), 30, 60, 49, 63, Entities::WALL);
    Play();
    NoPointer();
    Run(6);
    ASSERT_EQ(wins, 1);
    car->node().localPosition = {40, 61, -1};
    Run(0.5);
    car->Lose();
    EXPECT_EQ(deaths, 0) << "no wall kills after a win";
    EXPECT_EQ(wins, 1);
    TearDownCourse();

    // A loss, then the car is put over the finish.
    Road();
    Fill(above(), 30, 30, 49, 33, Entities::WALL);
    ground()(36, 60) = Entities::FINISH;
    Play();
    NoPointer();
    Run(6);
    ASSERT_EQ(deaths, 1);
    car->node().localPosition = {40, 63, -1};
    Run(0.5);
    car->Win();
    EXPECT_EQ(wins, 0) << "no finish wins after a loss";
    EXPECT_EQ(deaths, 1);
}

// A wall and the finish reached in the same tick, under the two front
// wheels: the wheel first in wheel order (front right) decides.
struct SameTick {
    const char* name;
    int wallFrom, wallTo;  // columns of the wall over the finish's row
    int deaths, wins;
};

class SameTickTest : public CarCourseTest, public ::testing::WithParamInterface<SameTick> {};

TEST_P(SameTickTest, TheFirstWheelInOrderDecides) {
    const SameTick& c = GetParam();
    Road();
    ground()(36, 40) = Entities::FINISH;
    Fill(above(), c.wallFrom, 40, c.wallTo, 41, Entities::WALL);
    Play();
    NoPointer();
    Run(6);
    EXPECT_EQ(deaths, c.deaths) << c.name;
    EXPECT_EQ(wins, c.wins) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sides, SameTickTest,
                         ::testing::Values(SameTick{"wall_under_the_right_wheel", 40, 49, 1, 0},
                                           SameTick{"wall_under_the_left_wheel", 30, 39, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarCourseTest, AGateCrossedInItsDirectionIsHarmless) {
    Road();
    above()(36, 40) = Entities::ONEWAY;  // placed facing up: lets the car through upward
    Play();
    NoPointer();
    Run(4);
    EXPECT_EQ(deaths, 0);
    EXPECT_GT(carAt().y, 50);
}

TEST_F(CarCourseTest, ACarStartingWithItsRearWheelsOnAGateLives) {
    Road();
    // Facing down: its strip covers rows 10 to 11, which the rear wheels stand on.
    above()(36, 9) = Entities::ONEWAY + 4;
    Play({40, 11.5f});
    NoPointer();
    Run(2);
    EXPECT_EQ(deaths, 0);
}

TEST_F(CarCourseTest, SteeringTurnsTheCarLeftAndRight) {
    struct Case {
        float control;
        float side;  // +1: the car ends up left of where it started, and turned counter-clockwise
    };
    for (Case c : {Case{1, 1}, Case{-1, -1}}) {
        Fill(ground(), 0, 0, 79, 200, Entities::NORMAL_GROUND);
        Play();
        Steer(c.control);
        Run(0.8);
        EXPECT_GT((40 - carAt().x) * c.side, 0.5f) << c.control;
        EXPECT_GT((car->node().WorldRotation() - 90) * c.side, 5) << c.control;
        EXPECT_EQ(deaths, 0);
        TearDownCourse();
    }
}

// Flying, the car may cross empty cells, but not leave the course area.
TEST_F(CarCourseTest, ACarFlyingOffTheCourseDies) {
    Road(100);
    Fill(ground(), 30, 30, 49, 40, 0);  // a hole a grounded car would die in
    above()(38, 16) = Entities::FLIGHT_POWER_UP;
    Play();
    NoPointer();
    while (car->GetPowerUpType() != driving::PowerUpType::FLIGHT && GameClock::Time() < 3) Frame();
    ASSERT_EQ(car->GetPowerUpType(), driving::PowerUpType::FLIGHT);
    while (carAt().y < 45 && deaths == 0) Frame();
    EXPECT_EQ(deaths, 0) << "flown over the hole";
    // Turned to the left, it flies on straight past the course's side wall.
    Steer(1);
    while (car->node().Right().x > -0.99f && GameClock::Time() < 6) Frame();
    NoPointer();
    float furthest = carAt().x;
    while (deaths == 0 && car->GetPowerUpType() == driving::PowerUpType::FLIGHT) {
        Frame();
        furthest = std::min(furthest, carAt().x);
    }
    ASSERT_EQ(car->GetPowerUpType(), driving::PowerUpType::FLIGHT) << "died while flying";
    EXPECT_LT(furthest, -30) << "beyond the side wall";
    EXPECT_GT(furthest, -80) << "but not much further";
    EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace dg::testing
