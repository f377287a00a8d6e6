#pragma once
// What the physics sources read off a Box2D fixture: the collider it stands
// for (its user data) and whether that collider's layer is in a query mask.
#include <box2d/box2d.h>

#include <cstdint>

namespace dg {

class Collider;

namespace physics {

inline Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

inline bool InMask(int layer, unsigned mask) {
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

}  // namespace physics
}  // namespace dg
