#pragma once
#include <memory>

#include "platform/color.h"
#include "platform/render/mesh.h"
#include "platform/render/world_renderer.h"

namespace dg {

// Draws a Mesh through the node's transform. Texture coordinates outside
// 0..1 repeat the texture unless `repeat` is off.
class MeshRenderer : public WorldRenderer {
  public:
    std::shared_ptr<Mesh> mesh;
    TextureId texture = 0;
    bool repeat = true;
    Color color;  // multiplies the vertex colours

    void Submit(DrawList& list) override;

  private:
    std::vector<DrawVertex> _scratch;
    bool _warned = false;
};

}  // namespace dg
