/*
 * Replays a stored grid, column by column, into an empty one to find what does not survive. Replay
 * keeps the ids placed so far and, for each cell, the index of the object covering it; Place adds
 * terrain or an object, and Clear first makes room or refuses. Both Find functions run the whole
 * replay and keep one of its two lists.
 */
#include "course/lost_objects.h"

#include <algorithm>
#include <cmath>

#include "course/entities.h"

namespace dg {

void ObjectFootprint(const PrefabEntityInfo& entry, int& width, int& height) {
    int d = entry.direction;
    if (d == 0 || d == 4) {
        width = entry.width;
        height = entry.height;
    } else if (d == 2 || d == 6) {
        width = entry.height;
        height = entry.width;
    } else {
        // A 4 x 2 entry facing diagonally gives 4 / 1.4142135 = 2.83, rounded up to a 3 x 3
        // square.
        int s = static_cast<int>(std::ceil(std::max(entry.width, entry.height) / 1.4142135));
        width = height = s;
    }
}

namespace {

// The layer's replay without its nodes: cell ids and which object covers
// each cell, changed by the same rules as the layer's own.
class Replay {
  public:
    Replay(const Grid& ids, const Entities& entities, bool clearEdge)
        : _entities(entities),
          _w(ids.Width()),
          _h(ids.Height()),
          _clearEdge(clearEdge),
          _cells(_w, _h),
          _cover(static_cast<size_t>(_w) * _h, -1) {}

    Replay& Run(const Grid& ids) {
        for (int x = 0; x < _w; ++x)
            for (int y = 0; y < _h; ++y) {
                int id = ids(x, y);
                // Place uses the entry without a null check, so unknown ids must stop here.
                if (id != 0 && _entities.Exists(id)) Place(x, y, id);
            }
        return *this;
    }

    std::vector<LostObject> lost;
    std::vector<DroppedTerrain> dropped;

  private:
    struct Object {
        int id, x, y, w, h;
        bool removable;
    };

    int& Cover(int x, int y) { return _cover[static_cast<size_t>(x) * _h + y]; }

    // Only terrain is held to this margin; objects need only fit the whole grid.
    bool InBound(int x, int y) const {
        if (_clearEdge) return x >= 2 && x < _w - 2 && y >= 1 && y < _h - 1;
        return x >= 0 && x < _w && y >= 0 && y < _h;
    }

    // The layer's cell clear: refuses what the player may not erase, and
    // takes a covering object whole.
    bool Clear(int x, int y, Point by) {
        int o = Cover(x, y);
        const EntityInfo* e = _entities.Get(_cells(x, y));
        if (e && !e->editable) return false;
        // Footprint cells other than the anchor hold id 0, so only the cover index shows a fixed
        // object there.
        if (o >= 0 && !_objects[o].removable) return false;
        // Freeing the whole footprint reports the object once: a 2 x 2 object at (5, 5) is lost to
        // terrain at (5, 6), and terrain at (6, 5) then finds no cover. Its entry stays in
        // _objects so that the other indices remain valid.
        if (o >= 0) {
            const Object& gone = _objects[static_cast<size_t>(o)];
            lost.push_back({gone.id, {gone.x, gone.y}, LostObject::Cause::COVERED, by});
            _cells(gone.x, gone.y) = 0;
            for (int i = gone.x; i < gone.x + gone.w; ++i)
                for (int j = gone.y; j < gone.y + gone.h; ++j) Cover(i, j) = -1;
        }
        _cells(x, y) = 0;
        return true;
    }

    void Place(int x, int y, int id) {
        const EntityInfo* e = _entities.Get(id);
        if (e->Kind() == EntityKind::TERRAIN) {
            if (!InBound(x, y))
                dropped.push_back({id, {x, y}, true});
            else if (Clear(x, y, {x, y}))
                _cells(x, y) = id;
            else
                dropped.push_back({id, {x, y}, false});
            return;
        }
        if (e->Kind() != EntityKind::PREFAB) return;
        int fw = 0, fh = 0;
        ObjectFootprint(static_cast<const PrefabEntityInfo&>(*e), fw, fh);
        if (fw <= 0 || fh <= 0) return;
        // Tested before any clearing, so an object that does not fit erases nothing.
        if (x + fw > _w || y + fh > _h) {
            lost.push_back({id, {x, y}, LostObject::Cause::OUTSIDE, {x, y}});
            return;
        }
        // Objects erased before a fixed cell is met stay lost, even though this one is not placed
        // either.
        for (int i = x; i < x + fw; ++i)
            for (int j = y; j < y + fh; ++j)
                if (!Clear(i, j, {x, y})) {
                    // Here `by` is the fixed cell met; an erased object instead names the anchor
                    // of what erased it.
                    lost.push_back({id, {x, y}, LostObject::Cause::BLOCKED, {i, j}});
                    return;
                }
        _objects.push_back({id, x, y, fw, fh, e->editable});
        _cells(x, y) = id;
        for (int i = x; i < x + fw; ++i)
            for (int j = y; j < y + fh; ++j) Cover(i, j) = static_cast<int>(_objects.size()) - 1;
    }

    const Entities& _entities;
    // _cells and _cover are sized from these, so they must stay declared first.
    int _w, _h;
    bool _clearEdge;
    Grid _cells;
    std::vector<int> _cover;
    std::vector<Object> _objects;
};

std::string Cell(Point p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

}  // namespace

std::vector<LostObject> FindLostObjects(const Grid& ids, const Entities& entities, bool clearEdge) {
    // Run returns a reference to the temporary, so the list is moved out before that is destroyed.
    return std::move(Replay(ids, entities, clearEdge).Run(ids).lost);
}

std::vector<DroppedTerrain> FindDroppedTerrain(const Grid& ids, const Entities& entities,
                                               bool clearEdge) {
    return std::move(Replay(ids, entities, clearEdge).Run(ids).dropped);
}

std::string DescribeLostObject(const LostObject& lost, const Entities& entities) {
    const EntityInfo* e = entities.Get(lost.id);
    std::string out = (e ? e->name : std::string("object")) + " (" + std::to_string(lost.id) +
                      ") at " + Cell(lost.anchor) + ": ";
    switch (lost.cause) {
        case LostObject::Cause::COVERED:
            return out + "erased by the later cell at " + Cell(lost.by);
        case LostObject::Cause::BLOCKED:
            return out + "its footprint meets the fixed cell at " + Cell(lost.by);
        case LostObject::Cause::OUTSIDE:
            return out + "its footprint leaves the layer";
    }
    return out;
}

}  // namespace dg
