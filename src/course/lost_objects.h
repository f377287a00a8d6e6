#pragma once
#include <string>
#include <vector>

#include "course/course_point.h"
#include "course/grid.h"

namespace dg {

class Entities;
class PrefabEntityInfo;

// The footprint of an object entry by its direction: w x h facing up or down,
// h x w facing sideways, a square of ceiling(max(w, h) / sqrt 2) diagonally.
void ObjectFootprint(const PrefabEntityInfo& entry, int& width, int& height);

// A stored object that loading its layer does not keep. A layer is rebuilt
// by replaying its cells in their stored order, as the editor made them; a
// stored file can still hold cells the editor would never have left, and
// then a later cell costs an earlier object its place.
struct LostObject {
    enum class Cause {
        COVERED,  // a later cell inside its footprint erased it
        BLOCKED,  // its footprint holds a cell that cannot be erased (a start or finish)
        OUTSIDE,  // its footprint leaves the layer
    };
    int id = 0;
    Point anchor;  // where it was stored
    Cause cause = Cause::COVERED;
    Point by;  // the cell that cost it its place (its anchor when OUTSIDE)
};

// The objects that rebuilding a stored layer grid loses, each once, in the
// order they are lost. `clearEdge` is the layer's painting margin (on for a
// course section's layers): terrain outside it is never painted.
std::vector<LostObject> FindLostObjects(const Grid& ids, const Entities& entities, bool clearEdge);

// A stored terrain cell that loading its layer does not keep: it lies outside
// the painting margin, or on a cell the player cannot erase (a start or
// finish and its footprint).
struct DroppedTerrain {
    int id = 0;
    Point at;
    bool outside = false;
};

// The terrain cells that rebuilding a stored layer grid drops, in stored order.
std::vector<DroppedTerrain> FindDroppedTerrain(const Grid& ids, const Entities& entities,
                                               bool clearEdge);

// One line for a report: "yellow door (37) at (36, 96): covered by the cell at (38, 98)".
std::string DescribeLostObject(const LostObject& lost, const Entities& entities);

}  // namespace dg
