#pragma once
#include <vector>

#include "course/course_model.h"
#include "course/entity_layer.h"

namespace dg {

class Entities;
class PrefabEntityInfo;

// Writes a course the way the editor leaves one: objects never overlap on
// their layer, terrain never lies inside an object's footprint, nothing is
// painted in the margin a layer leaves blank, and no family passes its cap.
// A course written through it loses nothing when the game builds it.
class CoursePainter {
  public:
    CoursePainter(int width, int height, const Entities& entities);

    int Width() const { return _width; }
    int Height() const { return _height; }
    const Entities& entities() const { return _entities; }

    // Whether terrain may go at (x, y): inside the painting margin.
    bool Paintable(int x, int y) const;
    // Terrain on its catalog layer; false outside the margin or under an object.
    bool Paint(int x, int y, int id);
    // Every paintable cell whose centre lies within `radius` of (cx, cy).
    void PaintDisc(float cx, float cy, float radius, int id);
    // Columns x0..x1, rows y0..y1 (both included, clipped to the margin).
    void PaintRect(int x0, int y0, int x1, int y1, int id);
    // Empties the terrain cell of a layer (objects stay).
    void Erase(int x, int y, EntityLayer layer);
    void EraseDisc(float cx, float cy, float radius, EntityLayer layer);

    // The terrain id at a cell of a layer (0 for none, for an object or outside).
    int TerrainAt(int x, int y, EntityLayer layer) const;
    // Whether an object's footprint covers the cell on that layer.
    bool Covered(int x, int y, EntityLayer layer) const;

    // Whether the object could go with its anchor (lowest-left cell) at (x, y).
    bool CanPlace(int id, int x, int y) const;
    // Places the object, clearing the terrain of its own layer under it; false
    // when it cannot go there.
    bool Place(int id, int x, int y);
    // Places the object with its footprint centred as near (cx, cy) as cells allow.
    bool PlaceCentred(int id, float cx, float cy);
    // Footprint of an object id (0 x 0 for ids that are not objects).
    void Footprint(int id, int& width, int& height) const;

    // Rails and clamps: one cell each; clamps stop at the editor's limit.
    bool PlaceRail(int x, int y);
    bool PlaceClamp(int id, int x, int y);

    // Objects of a family (its first id) placed so far.
    int FamilyCount(int categoryId) const;

    // The ids of a layer as they stand.
    const Grid& Layer(EntityLayer layer) const { return _grids[static_cast<int>(layer)]; }

    CourseModel Take(bool isFight, int duration) const;

  private:
    Grid& Mutable(EntityLayer layer) { return _grids[static_cast<int>(layer)]; }
    const PrefabEntityInfo* Prefab(int id) const;

    int _width, _height;
    const Entities& _entities;
    Grid _grids[4];
    Grid _cover[2];  // per drawn layer: 1 where an object's footprint lies
    std::vector<int> _familyCounts;
    int _clamps = 0;
};

}  // namespace dg
