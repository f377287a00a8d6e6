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
    // Draws a copy with the mesh's rectangles joined (MergedRectangles), for
    // a mesh that tiles. The copy is made at the first draw, so that worlds
    // that are never drawn do not pay for it; MeshChanged after rebuilding
    // the mesh in place.
    bool joinRectangles = false;

    void Submit(DrawList& list) override;
    void MeshChanged() { _joined.reset(); }

  private:
    const Mesh& Drawn();

    std::shared_ptr<const Mesh> _joined;
    const Mesh* _joinedFrom = nullptr;
    std::vector<DrawVertex> _scratch;
    bool _warned = false;
};

}  // namespace dg
