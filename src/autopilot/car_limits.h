#pragma once

namespace dg {

// How far and how fast the car can possibly go, in cells and seconds, from
// the car's own constants: the grid check bounds every move by these, so
// that what it calls out of reach is out of reach for any run.
struct CarLimits {
    float groundSpeed;   // top grounded speed, cells a second
    float bounceReach;   // the longest float from a bounce pad at top speed
    float boostedReach;  // the same, pushed by a boost in the take-off tick
    float magnetReach;   // what magnets may add to a float, pulling all the way
    float bounceSeconds;
    float flightReach;  // the length of a flight at its top speed
    float flightSeconds;
};

const CarLimits& Limits();

}  // namespace dg
