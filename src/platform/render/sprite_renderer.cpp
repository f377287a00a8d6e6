/*
 * Builds a sprite's quad from its size and pivot, carried through the node's matrix.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/node.h"
#include "platform/render/textures.h"

namespace dg {

void SpriteRenderer::SetSprite(const std::string& name) {
    texture = Textures::Load(name);
}

void SpriteRenderer::Submit(DrawList& list) {
    if (color.a <= 0) return;
    Affine m = node().WorldMatrix();
    // The pivot is the local origin: size 2 x 1 with pivot (0.5, 0) spans x from -1 to 1 and y
    // from 0 to 1.
    float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
    float x1 = x0 + size.x, y1 = y0 + size.y;
    Vec2 corners[4] = {m.Apply(Vec2{x0, y0}), m.Apply(Vec2{x1, y0}), m.Apply(Vec2{x1, y1}),
                       m.Apply(Vec2{x0, y1})};
    // Flipping swaps texture coordinates and leaves the corners alone, so the picture mirrors
    // within the same rectangle even when the pivot is off centre.
    float u0 = flipX ? 1.f : 0.f, u1 = 1 - u0;
    float v0 = flipY ? 1.f : 0.f, v1 = 1 - v0;
    Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    list.AddQuad(Command(texture, false, m.tz), corners, m.tz, uvs, color);
}

SpriteRenderer* AddSprite(Node& node, const std::string& sprite, Vec2 size, Color color,
                          const char* sortingLayer, int order) {
    auto* s = node.AddBehaviour<SpriteRenderer>();
    s->SetSprite(sprite);
    s->size = size;
    s->color = color;
    s->SetSortingLayer(sortingLayer);
    s->order = order;
    return s;
}

}  // namespace dg
