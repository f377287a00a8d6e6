/*
 * Flattens the layers of a course into one ground, object and kind entry per cell, the form the
 * route search reads. Both factories size the grid, run Add on each model and only then
 * AddPlatformsOf, since the platform pass works on ground that Add has already laid down. Add
 * reads the ground layer before the one above it, so what lies higher overwrites what lies lower,
 * except that an object never displaces a wall. Start, finish cells, missile cells and the magnet
 * count are gathered on the way.
 */
#include "autopilot/course_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "course/course.h"
#include "course/course_layer.h"
#include "course/course_model.h"
#include "course/course_section.h"
#include "course/entities.h"
#include "platform/node.h"

namespace dg {

namespace {

// A tag with no match here reads as ROAD, so a new kind of ground that stops or endangers the car
// must be named, or routes will cross it at the price of plain road.
CourseGrid::Ground GroundOfTag(const std::string& tag) {
    if (tag == "ice") return CourseGrid::ICE;
    if (tag == "rock") return CourseGrid::ROCK;
    if (tag == "slow_I" || tag == "slow_II") return CourseGrid::SLOW;
    if (tag == "bounce") return CourseGrid::BOUNCE;
    if (tag == "boost") return CourseGrid::BOOST;
    if (tag == "lock_speed" || tag == "lock_control") return CourseGrid::LOCK;
    return CourseGrid::ROAD;
}

// The object a prefab family puts on the course, and its key or door kind.
CourseGrid::Object ObjectOf(int family, int direction, uint8_t& kind) {
    // The subtractions below give kinds 0 to 3 only while the four door families, and likewise the
    // four key families, keep consecutive values in this order. Key and door kinds then match:
    // KEY_3 and DOOR_3 both give 2.
    switch (family) {
        case Entities::START:
            return CourseGrid::START;
        case Entities::FINISH:
            return CourseGrid::FINISH;
        case Entities::DOOR_1:
        case Entities::DOOR_2:
        case Entities::DOOR_3:
        case Entities::DOOR_MULTI:
            kind = static_cast<uint8_t>(family - Entities::DOOR_1);
            return CourseGrid::DOOR;
        case Entities::KEY_1:
        case Entities::KEY_2:
        case Entities::KEY_3:
        case Entities::KEY_MULTI:
            kind = static_cast<uint8_t>(family - Entities::KEY_1);
            return CourseGrid::KEY;
        case Entities::FRIENDLY_BULLET:
            return CourseGrid::MISSILE;
        case Entities::FLIGHT_POWER_UP:
            return CourseGrid::FLIGHT;
        case Entities::ONEWAY:
            kind = static_cast<uint8_t>(direction & 7);
            return CourseGrid::GATE;
        case Entities::EPHEMERAL:
        case Entities::INVULNERABILITY_POWER_UP:
        case Entities::STASIS_POWER_UP:
        case Entities::PULL_MAGNET:
        case Entities::PUSH_MAGNET:
            // NONE makes Add leave the cell's object as it was. Magnets still count, but through
            // IsMagnet.
            return CourseGrid::NONE;
        default:
            // Whatever family is not listed above is kept away from, so a new harmless prefab
            // needs a case of its own.
            return CourseGrid::HAZARD;
    }
}

}  // namespace

// Members are initialised in the order the class declares them: the sizes must stay ahead of
// _ground, and _ground ahead of the two arrays that copy its size.
CourseGrid::CourseGrid(int width, int height)
    : _width(std::max(0, width)),
      _height(std::max(0, height)),
      _ground(static_cast<size_t>(_width) * static_cast<size_t>(_height), VOID),
      _object(_ground.size(), NONE),
      _kind(_ground.size(), 0) {}

bool CourseGrid::IsMagnet(const Entities& entities, int id) {
    auto* p = dynamic_cast<const PrefabEntityInfo*>(entities.Get(id));
    // A categoryId of 0 means the prefab is its own family; an id that is no prefab gets family 0.
    const int family = p ? (p->categoryId ? p->categoryId : id) : 0;
    return family == Entities::PULL_MAGNET || family == Entities::PUSH_MAGNET;
}

CourseGrid CourseGrid::FromModel(const CourseModel& model, const Entities& entities) {
    CourseGrid grid(model.Width(), model.Height());
    grid.Add(model, entities, 0);
    grid.AddPlatformsOf(model);
    return grid;
}

CourseGrid CourseGrid::FromCourse(const Course& course, const Entities& entities) {
    std::vector<std::pair<const CourseSection*, int>> placed;
    // The height is the highest upper edge, not the sum of the bands, because they overlap: 20
    // rows at 0 and 20 more at 18 make 38.
    int top = 0;
    for (const CourseSection* s : course.sections()) {
        const int y = static_cast<int>(std::lround(s->node().WorldPosition().y));
        placed.emplace_back(s, y);
        top = std::max(top, y + s->Height());
    }
    CourseGrid grid(course.Width(), top);
    // Later bands lie over the two rows they share with the one before.
    for (auto [section, y] : placed) grid.Add(section->Copy(), entities, y);
    // Built for play, the platforms have left the sections' layers.
    for (auto [section, y] : placed) grid.AddPlatformsOf(*section, y);
    return grid;
}

void CourseGrid::Add(const CourseModel& model, const Entities& entities, int yOffset) {
    auto place = [&](int x, int y) { return Inside(x, y + yOffset); };
    auto cellsOf = [&](const Grid& g, auto each) {
        for (int x = 0; x < g.Width(); ++x)
            for (int y = 0; y < g.Height(); ++y)
                if (int id = g(x, y)) each(x, y, id);
    };
    auto ground = [&](const Grid& g) {
        cellsOf(g, [&](int x, int y, int id) {
            const EntityInfo* e = entities.Get(id);
            // Cells that fall outside the grid once shifted by yOffset are dropped; x and y
            // themselves stay local to the model.
            if (!e || !place(x, y)) return;
            if (auto* t = dynamic_cast<const TerrainEntityInfo*>(e)) {
                // A wall is stored as an object and leaves the ground entry alone, which may still
                // be VOID. That is why Solid asks for both.
                if (t->tag == "wall")
                    _object[Index(x, y + yOffset)] = WALL;
                else
                    _ground[Index(x, y + yOffset)] = GroundOfTag(t->tag);
            }
        });
    };
    auto objects = [&](const Grid& g) {
        cellsOf(g, [&](int x, int y, int id) {
            auto* p = dynamic_cast<const PrefabEntityInfo*>(entities.Get(id));
            if (!p) return;
            uint8_t kind = 0;
            const int family = p->categoryId ? p->categoryId : id;
            const Object what = ObjectOf(family, p->direction, kind);
            if (IsMagnet(entities, id)) ++_magnets;
            int w = 1, h = 1;
            CourseLayer::Footprint(*p, w, h);
            // Start, finish and ephemeral tiles are ground to drive on.
            const bool isGround = p->layer == EntityLayer::GROUND;
            for (int dx = 0; dx < w; ++dx)
                for (int dy = 0; dy < h; ++dy) {
                    if (!place(x + dx, y + dy)) continue;
                    const size_t i = Index(x + dx, y + dy + yOffset);
                    if (isGround) _ground[i] = ROAD;
                    // Object and kind are written together, so a door or key never shows the kind
                    // of what stood there before.
                    if (what != NONE && _object[i] != WALL) {
                        _object[i] = what;
                        _kind[i] = kind;
                    }
                    if (what == FINISH) _finish.push_back({x + dx, y + dy + yOffset});
                }
            // The first start tile met wins. The point is the middle of its footprint: a 2 by 2
            // tile at (4, 0) would give (5, 1).
            if (what == START && !_hasStart) {
                _hasStart = true;
                _start = {x + w / 2.0f, y + yOffset + h / 2.0f};
            }
            // One entry for each missile, its lowest corner cell, however large the footprint.
            if (what == MISSILE) _missiles.push_back({x, y + yOffset});
        });
    };
    if (model.groundLayer && model.groundLayer->ids) {
        // Terrain goes first within a layer, so that its walls are in place when the objects test
        // for them.
        ground(*model.groundLayer->ids);
        objects(*model.groundLayer->ids);
    }
    if (model.aboveLayer && model.aboveLayer->ids) {
        ground(*model.aboveLayer->ids);
        objects(*model.aboveLayer->ids);
    }
}

}  // namespace dg
