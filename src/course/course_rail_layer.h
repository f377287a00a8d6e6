#pragma once
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "course/course_point.h"
#include "course/grid.h"
#include "platform/ref.h"

namespace dg {

class Node;
class RailEntityInfo;

// The rail grid of a section: one node per single-cell rail segment.
class CourseRailLayer {
  public:
    CourseRailLayer(Node* parent, const Grid& source);

    const Grid& ids() const { return _ids; }
    // Platforms follow this grid as it is edited.
    const Grid* liveIds() const { return &_ids; }
    Grid Copy() const { return _ids; }
    bool IsInBound(int x, int y) const;
    int railCount() const;

    void _Set(int x, int y, const RailEntityInfo& entry);
    void _Clear(int x, int y);
    // Clears the square of half-width size, then paints the shape when an entry is given.
    void _Brush(int x, int y, int size, Shape shape, const RailEntityInfo* entry);

  private:
    Node* _parent;
    // The segment nodes by cell (x * height + y), only where one stands: a
    // full grid of them is most of an empty course's build.
    std::unordered_map<size_t, Ref<Node>> _rails;
    Grid _ids;
    int _width = 0, _height = 0;
};

}  // namespace dg
