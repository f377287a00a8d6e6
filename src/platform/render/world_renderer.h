#pragma once
#include <memory>
#include <string>

#include "platform/behaviour.h"
#include "platform/render/draw_list.h"
#include "platform/render/material.h"
#include "platform/render/renderable.h"

namespace dg {

// What every drawing component of the world shares: where it sorts and
// which material draws it. None of them ticks unless it animates.
class WorldRenderer : public Behaviour, public Renderable {
  public:
    WorldRenderer() { _hooks = 0; }

    int sortingLayer = 0;  // see SortingLayers
    int order = 0;         // within the sorting layer, higher draws later
    // nullptr: the plain sprite material. Copy() a shared material before changing it.
    std::shared_ptr<Material> material;

    void SetSortingLayer(const std::string& name);

  protected:
    // A world-space command at `depth` (world z; larger is farther away).
    DrawCommand Command(TextureId texture, bool repeat, float depth) const;
};

}  // namespace dg
