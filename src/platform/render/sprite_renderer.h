#pragma once
#include <string>

#include "platform/color.h"
#include "platform/math.h"
#include "platform/render/world_renderer.h"

namespace dg {

// A textured rectangle in the world, `size` world units large, placed so
// that `pivot` (0..1 across the rectangle) sits at the node's position.
class SpriteRenderer : public WorldRenderer {
  public:
    TextureId texture = 0;  // 0: plain white
    Color color;
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
    bool flipX = false, flipY = false;

    // Loads a generated sprite by name (a placeholder when it is missing).
    void SetSprite(const std::string& name);
    void Submit(DrawList& list) override;
};

// Adds a sprite to `node`: the way templates give a node its picture.
SpriteRenderer* AddSprite(Node& node, const std::string& sprite, Vec2 size, Color color,
                          const char* sortingLayer, int order = 0);

}  // namespace dg
