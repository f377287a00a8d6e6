#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/render/mesh.h"

namespace dg {

// The flat triangles of a mesh, bucketed on a grid of unit cells in the
// mesh's own plane, so that a point query reads a few triangles instead of
// all of them. Triangles that stand on edge (wall sides) have no area in the
// plane and are left out.
class TriangleIndex {
  public:
    void Build(const Mesh& mesh);
    void Clear();

    // Whether a flat triangle covers `p`; `depth` gets the surface's local z there.
    bool Contains(Vec2 p, float* depth = nullptr) const;

    size_t triangleCount() const { return _tris.size(); }
    bool empty() const { return _tris.empty(); }
    float minX() const { return _minX; }
    float minY() const { return _minY; }
    float maxX() const { return _maxX; }
    float maxY() const { return _maxY; }

    // Whether the last Build read this mesh (the same object).
    bool BuiltFrom(const Mesh& mesh) const { return _source == &mesh; }

    // The edges of the flat triangles that no other flat triangle shares:
    // the outline of the covered area. Worked out once per build.
    const std::vector<std::pair<Vec2, Vec2>>& Outline() const;

  private:
    struct Tri {
        Vec2 a, b, c;
        float za, zb, zc;
    };
    std::vector<Tri> _tris;
    float _minX = 0, _minY = 0, _maxX = -1, _maxY = -1;
    float _cell = 1;
    int _cols = 0, _rows = 0;
    // Buckets the triangles on the first query: a course builds hundreds of
    // indexes and the car reads only those it drives over.
    void Bucket() const;
    // CSR: bucket b holds _items[_offsets[b] .. _offsets[b + 1])
    mutable std::vector<uint32_t> _offsets;
    mutable std::vector<uint32_t> _items;
    mutable bool _bucketed = false;
    const Mesh* _source = nullptr;
    mutable std::vector<std::pair<Vec2, Vec2>> _outline;
    mutable bool _outlined = false;
};

}  // namespace dg
