#include "autopilot/course_grid.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "course/course.h"
#include "course/course_layer.h"
#include "course/course_model.h"
#include "course/course_section.h"
#include "course/entities.h"
#include "course/moving_platform.h"
#include "platform/node.h"

namespace dg {

namespace {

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
            return CourseGrid::NONE;
        default:
            return CourseGrid::HAZARD;
    }
}

}  // namespace

CourseGrid::CourseGrid(int width, int height)
    : _width(std::max(0, width)),
      _height(std::max(0, height)),
      _ground(static_cast<size_t>(_width) * static_cast<size_t>(_height), VOID),
      _object(_ground.size(), NONE),
      _kind(_ground.size(), 0) {}

CourseGrid CourseGrid::FromModel(const CourseModel& model, const Entities& entities) {
    CourseGrid grid(model.Width(), model.Height());
    grid.Add(model, entities, 0);
    grid.AddPlatformsOf(model);
    return grid;
}

CourseGrid CourseGrid::FromCourse(const Course& course, const Entities& entities) {
    std::vector<std::pair<const CourseSection*, int>> placed;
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
    for (auto [section, y] : placed) {
        const Grid& rails = section->railLayer().ids();
        for (const dg::Platform* p : section->platforms()) {
            Platform platform;
            platform.clamp = {p->targetX(), p->targetY() + y};
            platform.turns = p->rotationMultiplier() != 0;
            if (const CourseLayer* layer = p->groundLayer()) {
                const Vec3 at = layer->layerNode()->WorldPosition();
                const int x0 = static_cast<int>(std::lround(at.x));
                const int y0 = static_cast<int>(std::lround(at.y));
                const CourseLayerModel cells = layer->Copy();
                if (cells.ids)
                    for (int u = 0; u < cells.ids->Width(); ++u)
                        for (int v = 0; v < cells.ids->Height(); ++v)
                            if ((*cells.ids)(u, v)) platform.patch.push_back({x0 + u, y0 + v});
            }
            for (int u = 0; u < rails.Width(); ++u)
                for (int v = 0; v < rails.Height(); ++v)
                    if (rails(u, v)) platform.rails.push_back({u, v + y});
            grid.AddPlatform(platform);
        }
    }
    return grid;
}

void CourseGrid::AddPlatformsOf(const CourseModel& model) {
    if (!model.railClamp || !model.groundLayer || !model.groundLayer->ids) return;
    const Grid& clamps = *model.railClamp;
    const Grid& ground = *model.groundLayer->ids;
    std::vector<Point> rails;
    if (model.railLayer)
        for (int x = 0; x < model.railLayer->Width(); ++x)
            for (int y = 0; y < model.railLayer->Height(); ++y)
                if ((*model.railLayer)(x, y)) rails.push_back({x, y});
    std::vector<uint8_t> taken(static_cast<size_t>(ground.Width()) * ground.Height(), 0);
    for (int x = 0; x < clamps.Width(); ++x)
        for (int y = 0; y < clamps.Height(); ++y) {
            const int id = clamps(x, y);
            if (!id || !Inside(x, y) || taken[static_cast<size_t>(x) * ground.Height() + y])
                continue;
            // The patch: 4-connected ground from the clamp; what stands on
            // it, and on the ring round it, rides along.
            Platform platform{{x, y}, {}, rails, id != Entities::RAIL_CLAMP};
            std::deque<Point> open{{x, y}};
            taken[static_cast<size_t>(x) * ground.Height() + y] = 1;
            while (!open.empty()) {
                const Point p = open.front();
                open.pop_front();
                if (!Inside(p.x, p.y)) continue;
                _object[Index(p.x, p.y)] = NONE;
                if (!ground.Get(p.x, p.y)) continue;
                platform.patch.push_back(p);
                _ground[Index(p.x, p.y)] = VOID;
                for (Point q : {Point{p.x - 1, p.y}, Point{p.x + 1, p.y}, Point{p.x, p.y - 1},
                                Point{p.x, p.y + 1}}) {
                    if (!ground.Contains(q.x, q.y)) continue;
                    uint8_t& t = taken[static_cast<size_t>(q.x) * ground.Height() + q.y];
                    if (t) continue;
                    t = 1;
                    open.push_back(q);
                }
            }
            AddPlatform(platform);
        }
}

void CourseGrid::AddPlatform(const Platform& platform) {
    if (platform.patch.empty()) return;
    // Where the clamp may be: its own cell and the rails it runs on from there.
    std::vector<uint8_t> rail(_ground.size(), 0), at(_ground.size(), 0);
    for (const Point& r : platform.rails)
        if (Inside(r.x, r.y)) rail[Index(r.x, r.y)] = 1;
    std::vector<Point> places{platform.clamp}, queue{platform.clamp};
    if (Inside(platform.clamp.x, platform.clamp.y))
        at[Index(platform.clamp.x, platform.clamp.y)] = 1;
    while (!queue.empty()) {
        const Point p = queue.back();
        queue.pop_back();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int x = p.x + dx, y = p.y + dy;
                if (!Inside(x, y) || !rail[Index(x, y)] || at[Index(x, y)]) continue;
                at[Index(x, y)] = 1;
                places.push_back({x, y});
                queue.push_back({x, y});
            }
    }
    auto sweep = [&](int x, int y) {
        if (Inside(x, y) && _ground[Index(x, y)] == VOID) _ground[Index(x, y)] = RAIL;
    };
    // A turning platform may hold its patch at any angle round the clamp.
    float radius = 0;
    for (const Point& c : platform.patch)
        radius = std::max(radius, std::hypot(std::abs(c.x - platform.clamp.x) + 0.5f,
                                             std::abs(c.y - platform.clamp.y) + 0.5f));
    const int r = static_cast<int>(std::ceil(radius));
    for (const Point& place : places) {
        if (!platform.turns) {
            for (const Point& c : platform.patch)
                sweep(c.x + place.x - platform.clamp.x, c.y + place.y - platform.clamp.y);
            continue;
        }
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy)
                if (std::hypot(static_cast<float>(dx), static_cast<float>(dy)) <= radius + 0.5f)
                    sweep(place.x + dx, place.y + dy);
    }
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
            if (!e || !place(x, y)) return;
            if (auto* t = dynamic_cast<const TerrainEntityInfo*>(e)) {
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
            if (family == Entities::PULL_MAGNET || family == Entities::PUSH_MAGNET)
                _hasMagnets = true;
            int w = 1, h = 1;
            CourseLayer::Footprint(*p, w, h);
            // Start, finish and ephemeral tiles are ground to drive on.
            const bool isGround = p->layer == EntityLayer::GROUND;
            for (int dx = 0; dx < w; ++dx)
                for (int dy = 0; dy < h; ++dy) {
                    if (!place(x + dx, y + dy)) continue;
                    const size_t i = Index(x + dx, y + dy + yOffset);
                    if (isGround) _ground[i] = ROAD;
                    if (what != NONE && _object[i] != WALL) {
                        _object[i] = what;
                        _kind[i] = kind;
                    }
                    if (what == FINISH) _finish.push_back({x + dx, y + dy + yOffset});
                }
            if (what == START && !_hasStart) {
                _hasStart = true;
                _start = {x + w / 2.0f, y + yOffset + h / 2.0f};
            }
            if (what == MISSILE) _missiles.push_back({x, y + yOffset});
        });
    };
    if (model.groundLayer && model.groundLayer->ids) {
        ground(*model.groundLayer->ids);
        objects(*model.groundLayer->ids);
    }
    if (model.aboveLayer && model.aboveLayer->ids) {
        ground(*model.aboveLayer->ids);
        objects(*model.aboveLayer->ids);
    }
}

}  // namespace dg
