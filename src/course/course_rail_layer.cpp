/*
 * Keeps a grid of rail ids and the scene nodes that show them in step. The constructor loads a
 * source grid through _Set, and later edits come through _Brush, which works cell by cell. Both
 * paths end in _Set and _Clear, which change node and id together, so a nonzero id has a recorded
 * node.
 */
#include "course/course_rail_layer.h"

#include <cmath>

#include "course/entities.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace dg {

CourseRailLayer::CourseRailLayer(Node* parent, const Grid& source)
    : _parent(parent), _ids(source.Width(), source.Height()) {
    // _Set builds its map keys from _height, so the sizes must be stored before the loop.
    _width = source.Width();
    _height = source.Height();
    for (int x = 0; x < _width; ++x)
        for (int y = 0; y < _height; ++y) {
            int id = source(x, y);
            if (id == 0 || !Entities::entities) continue;
            const EntityInfo* e = Entities::entities->Get(id);
            if (e && e->Kind() == EntityKind::RAIL)
                _Set(x, y, static_cast<const RailEntityInfo&>(*e));
        }
}

// Limits brushing only: a width of 20 allows x from 2 to 17. Loading does not ask, so a loaded
// segment may stand on the margin.
bool CourseRailLayer::IsInBound(int x, int y) const {
    return x >= 2 && x < _width - 2 && y >= 1 && y < _height - 1;
}

int CourseRailLayer::railCount() const {
    int n = 0;
    for (int32_t id : _ids.cells()) n += id != 0;
    return n;
}

void CourseRailLayer::_Set(int x, int y, const RailEntityInfo& entry) {
    if (!_ids.Contains(x, y)) return;
    // A segment already there would be left without a record; take it away.
    _Clear(x, y);
    Node* n = _parent->scene().Instantiate(entry.prefab, _parent);
    n->localPosition = {x + 0.5f, y + 0.5f, -5};
    _rails[static_cast<size_t>(x) * _height + y] = Ref<Node>(n);
    _ids(x, y) = entry.id;
}

void CourseRailLayer::_Clear(int x, int y) {
    if (!_ids.Contains(x, y)) return;
    auto slot = _rails.find(static_cast<size_t>(x) * _height + y);
    if (slot != _rails.end()) {
        if (Node* n = slot->second.get()) n->Destroy();
        _rails.erase(slot);
    }
    _ids(x, y) = 0;
}

void CourseRailLayer::_Brush(int x, int y, int size, Shape shape, const RailEntityInfo* entry) {
    for (int i = x - size; i <= x + size; ++i)
        for (int j = y - size; j <= y + size; ++j) {
            if (!IsInBound(i, j)) continue;
            _Clear(i, j);
            if (!entry) continue;
            double dx = i - x, dy = j - y;
            // At size 1 a corner is 1.41 away, within 1.5, and is painted; at size 2 it is 2.83
            // away, beyond 2.5, and stays cleared.
            if (shape == Shape::SQUARE || std::sqrt(dx * dx + dy * dy) <= size + 0.5)
                _Set(i, j, *entry);
        }
}

}  // namespace dg
