#include <cmath>

#include "driving_support.h"

namespace dg::testing {
namespace {

class CarAfloatTest : public DrivingFixture {};

// A flight picked up while the car is still drawn large after a bounce: the
// car flies on forward, by its speed each tick, and never backs up.
TEST_F(CarAfloatTest, AFlightTakenAfloatAfterABounceCarriesTheCarForward) {
    Road(359);
    Fill(ground(), 30, 40, 49, 40, Entities::BOUNCE);
    above()(38, 47) = Entities::FLIGHT_POWER_UP;
    Play();
    NoPointer();
    const float tick = GameClock::FixedDeltaTime();
    while (!car->Floating() && GameClock::Time() < 5) Frame(tick);
    ASSERT_TRUE(car->Floating());
    while (car->GetPowerUpType() != driving::PowerUpType::FLIGHT && car->Floating()) Frame(tick);
    ASSERT_EQ(car->GetPowerUpType(), driving::PowerUpType::FLIGHT) << "taken while afloat";
    ASSERT_GT(car->node().localScale.x, 1.2f) << "the car is drawn large";
    int afloatTicks = 0;
    for (int i = 0; i < 100 && deaths == 0; ++i) {
        Vec2 before = carAt();
        float speed = car->speed().Length();
        bool afloat = car->Floating();
        Frame(tick);
        afloatTicks += afloat;
        float step = carAt().y - before.y;
        ASSERT_GT(step, 0) << "tick " << i << (afloat ? " afloat" : "");
        // Flying straight ahead: about the speed of this tick or the next one.
        EXPECT_NEAR(step, speed * Car::GetDelta(), 0.02f) << "tick " << i;
        EXPECT_NEAR(carAt().x, 40, 1e-3f);
    }
    EXPECT_GT(afloatTicks, 5) << "the flight began well before the car landed";
    EXPECT_EQ(deaths, 0);
}

}  // namespace
}  // namespace dg::testing
