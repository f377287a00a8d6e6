#include "course/course_layer.h"
#include "course/moving_platform.h"
#include "driving/power_up.h"
#include "driving_support.h"
#include "platform/random.h"

namespace dg::testing {
namespace {

class CarPlatformTest : public DrivingFixture {};

// An island of ground on a rail, with a stasis power-up under the car so
// that it stands still while the island moves.
TEST_F(CarPlatformTest, AMovingPlatformCarriesAStandingCar) {
    Fill(ground(), 34, 4, 46, 16, Entities::NORMAL_GROUND);
    for (int x = 10; x <= 70; ++x) (*model.railLayer)(x, 10) = Entities::RAIL_SEGMENT;
    (*model.railClamp)(40, 10) = Entities::RAIL_CLAMP;
    above()(38, 8) = Entities::STASIS_POWER_UP;
    Play({40, 10});
    NoPointer();
    while (car->GetPowerUpType() != driving::PowerUpType::STASIS && GameClock::Time() < 1) Frame();
    ASSERT_EQ(car->GetPowerUpType(), driving::PowerUpType::STASIS);
    auto platforms = scene->FindAll<Platform>();
    ASSERT_EQ(platforms.size(), 1u);
    Node& island = platforms.front()->node();
    Vec2 islandFrom = island.WorldPosition().xy();
    Vec2 carFrom = carAt();
    Run(1.2);
    Vec2 moved = island.WorldPosition().xy() - islandFrom;
    ASSERT_GT(moved.Length(), 1) << "the island travels along its rail";
    Vec2 carried = carAt() - carFrom;
    EXPECT_NEAR(carried.x, moved.x, 0.2f);
    EXPECT_NEAR(carried.y, moved.y, 0.2f);
    EXPECT_EQ(deaths, 0);
}

// Objects crowded onto the edges, onto each other and onto a platform, as
// the editor allows: the run goes on without a crash and ends in a death or a win.
TEST_F(CarPlatformTest, ACrowdedCourseRunsToAnEnd) {
    Random random(7);
    Fill(ground(), 2, 1, 77, 358, Entities::NORMAL_GROUND);
    const int kinds[] = {Entities::KEY_1,
                         Entities::DOOR_2,
                         Entities::PULL_MAGNET,
                         Entities::PUSH_MAGNET,
                         Entities::ONEWAY + 3,
                         Entities::BULLET_TURRET + 5,
                         Entities::MISSILE_TURRET + 1,
                         Entities::LASER_TURRET + 6,
                         Entities::SEEKING_BULLET_TURRET,
                         Entities::SEEKING_LASER_TURRET + 2,
                         Entities::MINE,
                         Entities::THWOMP + 3,
                         Entities::FLIGHT_POWER_UP,
                         Entities::ROTATING_BLADE_RIGHT + 1,
                         Entities::DIRECTION_THWOMP + 4,
                         Entities::FRIENDLY_BULLET};
    for (int i = 0; i < 300; ++i) {
        int id = kinds[random.Range(0, static_cast<int>(std::size(kinds)))];
        int x = random.Range(0, 76), y = random.Range(20, 356);
        above()(x, y) = id;
    }
    for (int y = 0; y < 360; y += 7) above()(78, y) = Entities::BULLET_TURRET + 2;  // the very edge
    for (int x = 2; x <= 77; ++x) (*model.railLayer)(x, 200) = Entities::RAIL_SEGMENT;
    (*model.railClamp)(40, 200) = Entities::RAIL_CLAMP;
    Play();
    Steer(0.3f);
    Run(30);
    EXPECT_EQ(deaths + wins, 1);
}

}  // namespace
}  // namespace dg::testing
