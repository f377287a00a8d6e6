#include "autopilot/car_limits.h"

#include <cmath>

#include "driving/car.h"
#include "driving/power_up.h"
#include "platform/game_clock.h"

namespace dg {

namespace {

CarLimits Measure() {
    using driving::Car;
    const float scale = Car::SPEED_SCALE;
    // A wheel stands this far ahead of the car's centre: it touches the far
    // ground that much before the centre comes over it.
    const float wheel = std::hypot(Car::WHEELS[0].x, Car::WHEELS[0].y);
    const float top = Car::groundStat.MAX_SPEED;
    // Afloat nothing caps the speed: a magnet's push adds up tick by tick.
    const float tick = GameClock::FixedDeltaTime() * scale;
    const float ticks = std::ceil(Car::BOUNCE_DURATION / GameClock::FixedDeltaTime());
    CarLimits l{};
    l.groundSpeed = top * scale;
    l.bounceSeconds = Car::BOUNCE_DURATION;
    l.bounceReach = top * scale * Car::BOUNCE_DURATION + wheel;
    l.boostedReach = (top + Car::BOOST_SPEED) * scale * Car::BOUNCE_DURATION + wheel;
    l.magnetReach = Car::MAGNET_MAX_FORCE * tick * tick * ticks * (ticks + 1) / 2;
    l.flightSeconds = driving::PowerUp::FLIGHT_DURATION;
    l.flightReach = Car::flyStat.MAX_SPEED * scale * l.flightSeconds + wheel;
    return l;
}

}  // namespace

const CarLimits& Limits() {
    static const CarLimits limits = Measure();
    return limits;
}

}  // namespace dg
