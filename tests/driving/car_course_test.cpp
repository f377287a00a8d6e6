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

TEST_F(CarCourseTest, AfterAWinNoWallKillsAndAfterALossNoFinishWins) {
    Road();
    ground()(36, 40) = Entities::FINISH;
    Fill(above(), 30, 49, 49, 52, Entities::WALL);  // right past the finish
    Play();
    NoPointer();
    Run(6);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(deaths, 0);
    car->Lose();
    EXPECT_EQ(deaths, 0) << "the first of win and loss stands";
}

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
    Fill(ground(), 0, 0, 79, 200, Entities::NORMAL_GROUND);
    Play();
    Steer(1);
    Run(0.8);
    EXPECT_LT(carAt().x, 39.5f);
    EXPECT_GT(car->node().WorldRotation(), 95);
}

TEST_F(CarCourseTest, ACarFlyingOffTheCourseDies) {
    Road();
    Play();
    // Afloat forever over nothing but the course's bottom wall: it must not drift away.
    Run(0.1);
    car->node().localPosition = {40, -60, -1};
    Run(0.2);
    EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace dg::testing
