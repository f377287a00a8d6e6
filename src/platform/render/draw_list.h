#pragma once
#include <cstdint>
#include <vector>

#include "platform/color.h"
#include "platform/math.h"

namespace dg {

class Material;

// A texture by its id in the texture registry; 0 is the plain white texture.
using TextureId = uint32_t;

// Texture coordinates have their origin at the picture's bottom left: v = 1
// is the top row of TextureData::rgba.
struct DrawVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A vertex from a position, texture coordinates and a colour in 0..1.
DrawVertex MakeVertex(Vec3 position, Vec2 uv, Color color);

enum class DrawSpace { World, Screen };  // world: through the camera; screen: UI pixels, y up

// One draw of a range of indexed triangles. Commands are sorted by space
// (world first), sorting layer, order, then depth (far first), and runs of
// commands that share texture and material become one draw call.
struct DrawCommand {
    DrawSpace space = DrawSpace::World;
    int sortingLayer = 0;
    int order = 0;
    float depth = 0;        // world z; larger is farther from the viewer
    uint64_t sequence = 0;  // submission order, the last tie breaker
    TextureId texture = 0;
    const Material* material = nullptr;  // nullptr: the default sprite material
    bool repeat = false;                 // texture coordinates wrap
    bool hasClip = false;                // screen-space scissor rectangle, pixels
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    uint32_t firstIndex = 0, indexCount = 0;
    bool opaqueVertices = true;  // every vertex colour has full alpha (set by DrawList::Add)
};

// Geometry of one frame. Renderer components and the UI append to it; the
// backend sorts, batches and draws it (the headless backend only counts).
class DrawList {
  public:
    void Clear();

    // Appends vertices and triangles; indices are relative to the first vertex.
    void Add(const DrawCommand& command, const DrawVertex* vertices, size_t vertexCount,
             const uint32_t* indices, size_t indexCount);
    // A quad from four corners (counter-clockwise from bottom left) and UVs.
    void AddQuad(const DrawCommand& command, const Vec2 corners[4], float z, const Vec2 uvs[4],
                 Color color);

    const std::vector<DrawVertex>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& indices() const { return _indices; }
    const std::vector<DrawCommand>& commands() const { return _commands; }
    std::vector<DrawCommand>& commands() { return _commands; }

    // Sorted draw order (indices into commands()).
    std::vector<uint32_t> SortedOrder() const;
    // How many draw calls the frame makes after batching (see BuildBatches).
    int CountBatches() const;

  private:
    std::vector<DrawVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<DrawCommand> _commands;
    uint64_t _sequence = 0;
};

}  // namespace dg
