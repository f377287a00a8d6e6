#pragma once

namespace dg {
class Entities;
struct Assets;
}  // namespace dg

namespace dg::driving {

// Fills the templates of every course object of the catalog (keys, doors,
// magnets, gates, turrets, mines, crushers, power-ups, blades, friendly
// missiles, ephemeral tiles) and the car, bullet and missile of the asset
// table; sets the physics layers' matrix and lets the course find the car
// and play sounds. Call at start-up, before Entities::Initialize.
void RegisterDrivingTemplates(Entities& entities, Assets& assets);

// Which physics layers meet: bullets and missiles meet walls, the boss, the
// car and crushers; a waiting friendly missile meets only the car, a
// launched one only the boss; the car, placed by hand, does not push
// against walls (a wall under a wheel is fatal anyway).
void RegisterDrivingLayers();

// The physics layer of bullets and missiles.
constexpr const char* PROJECTILE_LAYER = "Projectile";
// The node of a mine, crusher or blade whose "wall" kills the car.
constexpr const char* HAZARD_NODE = "hazard";

}  // namespace dg::driving
