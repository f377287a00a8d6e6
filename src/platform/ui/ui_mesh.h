#pragma once
#include <vector>

#include "platform/color.h"
#include "platform/render/draw_list.h"
#include "platform/ui/rect.h"

namespace dg {

// Collects a canvas's quads (screen pixels) and hands them to the draw list
// as one command per run of equal texture and clip, so a screen whose
// pictures and glyphs share the UI atlas costs a handful of draw calls.
class UIMesh {
  public:
    UIMesh(DrawList& list, int sortingLayer, int order) : _list(list) {
        _command.space = DrawSpace::Screen;
        _command.sortingLayer = sortingLayer;
        _command.order = order;
    }
    ~UIMesh() { Flush(); }
    UIMesh(const UIMesh&) = delete;
    UIMesh& operator=(const UIMesh&) = delete;

    void SetClip(bool clipped, const Rect& clip);
    // The material of what follows (nullptr: the default sprite material).
    void SetMaterial(const Material* material);
    // Corners counter-clockwise from the bottom left, in pixels.
    void Quad(TextureId texture, const Vec2 corners[4], const Vec2 uvs[4], Color color);
    // A triangle fan around corners[0] (filled pictures).
    void Fan(TextureId texture, const Vec2* points, const Vec2* uvs, int count, Color color);
    // Indexed triangles (indices relative to `points`), in pixels.
    void Triangles(TextureId texture, const Vec2* points, const Vec2* uvs, size_t count,
                   const uint32_t* indices, size_t indexCount, Color color);
    void Flush();

    int quadCount() const { return _quads; }

  private:
    void Use(TextureId texture);
    static DrawVertex Vertex(Vec2 p, Vec2 uv, Color c);

    DrawList& _list;
    DrawCommand _command;
    std::vector<DrawVertex> _vertices;
    std::vector<uint32_t> _indices;
    int _quads = 0;
};

}  // namespace dg
