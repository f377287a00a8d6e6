#pragma once
#include "platform/behaviour.h"
#include "platform/math.h"

namespace dg::driving {

// A key the car picks up; it trails the car until it opens a door of its
// value. A negative value opens any door.
class Key : public Behaviour {
  public:
    Key() { _hooks = 0; }

    int value = 0;
    Vec3 speed;  // written by the car while it carries the key

    // Nothing can touch it any more; it pops and shrinks away.
    void Destroy();

    // Pops `behaviour`'s node to 1.2 times its size, shrinks it to nothing
    // over `duration` seconds and destroys it. Runs on that behaviour.
    static void Disappear(Behaviour& behaviour, float duration);
    // Ease in and out over 0..1.
    static float Tween(float t);
};

// What taking a key, a door or a power-up does to its node: its box collider
// goes and it disappears over 0.6 s.
void TakeAway(Behaviour& piece);

}  // namespace dg::driving
