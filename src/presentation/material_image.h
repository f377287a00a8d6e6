#pragma once
#include <memory>

#include "platform/behaviour.h"
#include "platform/render/draw_list.h"
#include "platform/render/material.h"
#include "platform/render/renderable.h"
#include "platform/ui/graphic.h"

namespace dg {

// A plain rectangle in the interface drawn with a material of its own
// (the transition cover's shader). The canvas draws pictures with the
// default material only, so each of these draws with a texture of its own
// and MaterialPass, which submits right after the canvas on the same node,
// hands the material to the commands that use that texture.
class MaterialImage : public Graphic {
  public:
    std::shared_ptr<Material> material;

    MaterialImage();
    ~MaterialImage() override;

    TextureId marker() const { return _marker; }
    void Populate(UIMesh& mesh, const UIVisit& visit) override;

  private:
    TextureId _marker = 0;
};

// Put it on the canvas node, after the Canvas behaviour.
class MaterialPass : public Behaviour, public Renderable {
  public:
    MaterialPass() { _hooks = 0; }
    void Submit(DrawList& list) override;
};

}  // namespace dg
