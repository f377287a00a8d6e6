/*
 * Fills in the draw command fields that world components share.
 */
#include "platform/render/world_renderer.h"

#include "platform/render/sorting_layers.h"

namespace dg {

void WorldRenderer::SetSortingLayer(const std::string& name) {
    sortingLayer = SortingLayers::Id(name);
}

DrawCommand WorldRenderer::Command(TextureId texture, bool repeat, float depth) const {
    DrawCommand c;
    c.space = DrawSpace::World;
    c.sortingLayer = sortingLayer;
    c.order = order;
    c.depth = depth;
    c.texture = texture;
    // The command gets a bare pointer, so something else must keep the material alive until it is
    // drawn.
    c.material = material.get();
    c.repeat = repeat;
    return c;
}

}  // namespace dg
