#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "course/course_point.h"
#include "course/grid.h"
#include "course/round_terrain_mesh.h"
#include "platform/behaviour.h"
#include "platform/render/mesh.h"

namespace dg {

class MeshCollider;
class MeshRenderer;
class TerrainEntityInfo;

// One 20 x 20 piece of a terrain kind: its mesh, its rim and its collider.
class RoundTerrainSection : public Behaviour {
  public:
    RoundTerrainSection() { _hooks = 0; }
    ~RoundTerrainSection() override;

    void Initialize(int x, int y, int width, int height, const Grid* ids, int id);
    // Rebuilds the meshes, unless the section is empty and the change cannot
    // have added cells of its kind (change id -1 is a full rebuild).
    void Regenerate(int changeId);

    // Marks the bottom or top edge of a fight band's grid as a seam with the
    // next band (see TerrainMeshStyle): the first or last row inside the
    // layer's cleared margin is the seam row. Only the drawing follows; the
    // collider keeps the closed outline. Takes effect at the next Regenerate.
    void SetOpenEdges(bool below, bool above);
    // Whether the section holds a seam row.
    bool onOpenEdge() const;
    // Rebuilds only what is drawn over the mesh (the seam cells and the
    // rim), for a change of seams: the collider's mesh stays.
    void RegenerateShown();

    bool isEmpty() const { return _isEmpty; }
    int x() const { return _x; }
    int y() const { return _y; }
    const Mesh& mesh() const { return *_mesh; }
    // Along a seam, drawn over the mesh: the seam row's cells as running on.
    const Mesh* seamMesh() const { return _seamMesh.get(); }
    const Mesh* borderMesh() const { return _borderMesh.get(); }
    MeshCollider* collider() const { return _meshCollider; }
    int buildCount() const { return _buildCount; }

    // Terrain meshes alive, for leak checks.
    static size_t liveMeshCount() { return _liveMeshes; }

  private:
    int SeamRow(bool above) const;  // -1: that edge is closed
    void SetSeamMesh(std::shared_ptr<Mesh> mesh);

    int _x = 0, _y = 0, _sectionWidth = 20, _sectionHeight = 20;
    const Grid* _ids = nullptr;
    int _id = 0;
    bool _triangleCorner = false, _border = false, _wall = false;
    TerrainMeshStyle _style;
    // Built meshes are never changed, since a cache may share them with other
    // sections: a rebuild hands the renderers and the collider new ones.
    std::shared_ptr<Mesh> _mesh, _borderMesh;
    std::shared_ptr<Mesh> _seamMesh;  // made for the first seam
    bool _meshShared = false, _borderShared = false;
    MeshRenderer* _renderer = nullptr;
    MeshRenderer* _borderRenderer = nullptr;
    MeshRenderer* _seamRenderer = nullptr;
    bool _openBelow = false, _openAbove = false;
    MeshCollider* _meshCollider = nullptr;
    bool _isEmpty = true;
    int _buildCount = 0;
    // Counted over every world, whichever thread steps it.
    static inline std::atomic<size_t> _liveMeshes = 0;
};

// All cells of one terrain id over a grid, cut into 20 x 20 sections that are
// made on demand, so that an edit rebuilds only the sections it names.
class RoundTerrain : public Behaviour {
  public:
    static constexpr int SECTION_WIDTH = 20;
    static constexpr int SECTION_HEIGHT = 20;

    RoundTerrain() { _hooks = 0; }

    // `ids` is shared with the layer and must outlive this terrain. A solid
    // terrain's outline stops bodies and rays, as walls do.
    void Initialize(const Grid* ids, int id, bool solid = false);
    // Every section that exists or holds a cell of the id.
    void Regenerate();
    // Regenerate() of every terrain of one grid, which is read once to find
    // the kinds each section holds.
    static void RegenerateAll(const std::vector<RoundTerrain*>& terrains);
    // The sections under the points, each once, in order of first appearance.
    void Regenerate(const std::vector<Point>& points, int changeId);
    // The sections that overlap the cell rectangle [x0, x1] x [y0, y1], widened
    // by one cell since a cell's look depends on its neighbours.
    void RegenerateArea(int x0, int y0, int x1, int y1, int changeId);
    // A fight band's seams (see RoundTerrainSection::SetOpenEdges); rebuilds
    // the existing sections along them. Set before the first Regenerate, the
    // sections are built with them from the start.
    void SetOpenEdges(bool below, bool above);

    int id() const { return _id; }
    int xSectionCount() const { return _xSectionCount; }
    int ySectionCount() const { return _ySectionCount; }
    RoundTerrainSection* GetSection(int sx, int sy) const;
    std::vector<RoundTerrainSection*> sections() const;  // existing ones, x-major

  private:
    void _Regenerate(int sx, int sy, int changeId);

    const Grid* _ids = nullptr;
    int _id = 0;
    bool _solid = false;
    bool _openBelow = false, _openAbove = false;
    int _xSectionCount = 0, _ySectionCount = 0;
    std::vector<RoundTerrainSection*> _sections;
};

}  // namespace dg
