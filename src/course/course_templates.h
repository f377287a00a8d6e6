#pragma once

namespace dg {

class Entities;
struct Assets;

// Fills the catalog's template slots of the start, finish, rails, clamps and
// (until they get their own) every placed object. Call before Entities::Initialize.
void RegisterCourseTemplates(Entities& entities);
// The halo and the boss band's particle effect and text.
void RegisterCourseAssets(Assets& assets);
// Registers the physics layers of the course world in a fixed order, so that
// their indices do not depend on which code asks first.
void RegisterCourseLayers();

}  // namespace dg
