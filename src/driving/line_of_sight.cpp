/*
 * Casts a single ray against the wall layer alone; a way of no length counts as clear, having no
 * direction to normalise.
 */
#include "driving/line_of_sight.h"

#include "course/layer_tags.h"
#include "platform/layers.h"
#include "platform/physics/physics_world.h"

namespace dg::driving {

bool CanRaycastTarget(Scene& scene, Vec2 from, Vec2 to) {
    Vec2 way = to - from;
    float length = way.Length();
    if (length <= 0) return true;
    return !Physics::Raycast(scene, from, way / length, length,
                             Layers::Mask(LayerTags::WALL_LAYER));
}

}  // namespace dg::driving
