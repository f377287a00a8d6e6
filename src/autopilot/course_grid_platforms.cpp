// Where moving platforms may carry their ground: the cells of the grid
// that a platform's patch may come over.
#include <algorithm>
#include <cmath>
#include <deque>

#include "autopilot/course_grid.h"
#include "course/course_layer.h"
#include "course/course_model.h"
#include "course/course_section.h"
#include "course/entities.h"
#include "course/moving_platform.h"
#include "platform/node.h"

namespace dg {

// Reads platforms that exist as objects. Patch and clamp must describe the same moment, because
// AddPlatform takes the offset of each patch cell from the clamp.
void CourseGrid::AddPlatformsOf(const CourseSection& section, int y) {
    const Grid& rails = section.railLayer().ids();
    for (const dg::Platform* p : section.platforms()) {
        Platform platform;
        platform.clamp = {p->targetX(), p->targetY() + y};
        platform.turns = p->rotationMultiplier() != 0;
        if (const CourseLayer* layer = p->groundLayer()) {
            const Vec3 at = layer->layerNode()->WorldPosition();
            // The node's world position already includes the section's place on the course, so `y`
            // is added to the clamp and the rails but not here.
            const int x0 = static_cast<int>(std::lround(at.x));
            const int y0 = static_cast<int>(std::lround(at.y));
            const CourseLayerModel cells = layer->Copy();
            if (cells.ids)
                for (int u = 0; u < cells.ids->Width(); ++u)
                    for (int v = 0; v < cells.ids->Height(); ++v)
                        if ((*cells.ids)(u, v)) platform.patch.push_back({x0 + u, y0 + v});
        }
        // Every platform is handed all rails of the section; AddPlatform keeps those that connect
        // to its clamp.
        for (int u = 0; u < rails.Width(); ++u)
            for (int v = 0; v < rails.Height(); ++v)
                if (rails(u, v)) platform.rails.push_back({u, v + y});
        AddPlatform(platform);
        // Magnets ride along too, and pull as hard.
        if (const CourseLayer* layer = p->aboveLayer(); layer && Entities::entities) {
            const CourseLayerModel cells = layer->Copy();
            if (cells.ids)
                for (int32_t id : cells.ids->cells())
                    if (id && IsMagnet(*Entities::entities, id)) ++_magnets;
        }
    }
}

// In a plain model the patches are still part of the ground layer. Each is found by a flood fill
// from its clamp, cut out of the grid and given to AddPlatform, so Add must have run before.
void CourseGrid::AddPlatformsOf(const CourseModel& model) {
    if (!model.railClamp || !model.groundLayer || !model.groundLayer->ids) return;
    const Grid& clamps = *model.railClamp;
    const Grid& ground = *model.groundLayer->ids;
    std::vector<Point> rails;
    if (model.railLayer)
        for (int x = 0; x < model.railLayer->Width(); ++x)
            for (int y = 0; y < model.railLayer->Height(); ++y)
                if ((*model.railLayer)(x, y)) rails.push_back({x, y});
    // Shared by all clamps, so that a second clamp on the same patch makes no second platform. It
    // is indexed column by column, unlike Index, which goes row by row.
    std::vector<uint8_t> taken(static_cast<size_t>(ground.Width()) * ground.Height(), 0);
    for (int x = 0; x < clamps.Width(); ++x)
        for (int y = 0; y < clamps.Height(); ++y) {
            // Any clamp id other than RAIL_CLAMP makes a platform that turns.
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
                // Clearing the object comes before the ground test on purpose: the cells bordering
                // the patch are queued too, lose their object here, and go no further.
                _object[Index(p.x, p.y)] = NONE;
                if (!ground.Get(p.x, p.y)) continue;
                platform.patch.push_back(p);
                // The cell must be VOID by the time AddPlatform runs, since its sweep turns
                // nothing but VOID into RAIL. Left as road, it would look like ground that is
                // there at all times.
                _ground[Index(p.x, p.y)] = VOID;
                for (Point q : {Point{p.x - 1, p.y}, Point{p.x + 1, p.y}, Point{p.x, p.y - 1},
                                Point{p.x, p.y + 1}}) {
                    if (!ground.Contains(q.x, q.y)) continue;
                    uint8_t& t = taken[static_cast<size_t>(q.x) * ground.Height() + q.y];
                    if (t) continue;
                    // Marked when queued rather than when taken out, so no cell enters the queue
                    // twice.
                    t = 1;
                    open.push_back(q);
                }
            }
            AddPlatform(platform);
        }
}

// Finds every cell the clamp can reach along the rails, then marks as RAIL the void cells the
// patch may cover from there. A platform without a patch changes nothing, not even the top
// platform speed.
void CourseGrid::AddPlatform(const Platform& platform) {
    if (platform.patch.empty()) return;
    // Where the clamp may be: its own cell and the rails it runs on from there.
    std::vector<uint8_t> rail(_ground.size(), 0), at(_ground.size(), 0);
    for (const Point& r : platform.rails)
        if (Inside(r.x, r.y)) rail[Index(r.x, r.y)] = 1;
    // The clamp's own cell counts even with no rail under it, so a platform that cannot travel
    // still marks the place where it rests.
    std::vector<Point> places{platform.clamp}, queue{platform.clamp};
    if (Inside(platform.clamp.x, platform.clamp.y))
        at[Index(platform.clamp.x, platform.clamp.y)] = 1;
    while (!queue.empty()) {
        const Point p = queue.back();
        queue.pop_back();
        // All eight neighbours are tried, so rails that touch only at a corner connect.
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
        // Fixed ground keeps its kind where a platform passes over it.
        if (Inside(x, y) && _ground[Index(x, y)] == VOID) _ground[Index(x, y)] = RAIL;
    };
    // A turning platform may hold its patch at any angle round the clamp.
    float radius = 0;
    // The half cells reach to the far corner of a patch cell: one that lies 3 across and 4 up from
    // the clamp gives hypot(3.5, 4.5), about 5.7.
    for (const Point& c : platform.patch)
        radius = std::max(radius, std::hypot(std::abs(c.x - platform.clamp.x) + 0.5f,
                                             std::abs(c.y - platform.clamp.y) + 0.5f));
    const int r = static_cast<int>(std::ceil(radius));
    // A platform goes a cell (a diagonal one too) in 1 / SPEED seconds, and
    // a turning one swings its far edge round at 18 degrees a second.
    const float turning = dg::Platform::ROTATION_SPEED * 0.9f * kDeg2Rad * radius;
    _platformSpeed = std::max(
        _platformSpeed, dg::Platform::SPEED * 1.41421356f + (platform.turns ? turning : 0.0f));
    for (const Point& place : places) {
        if (!platform.turns) {
            // The patch moves as a whole with the clamp: with the clamp at (5, 5), the patch cell
            // (6, 5) lands on (10, 5) when the clamp is at (9, 5).
            for (const Point& c : platform.patch)
                sweep(c.x + place.x - platform.clamp.x, c.y + place.y - platform.clamp.y);
            continue;
        }
        // The whole disc is marked, with half a cell to spare: for a radius of 5.7 the offset (6,
        // 1) is in and (6, 2) is out.
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy)
                if (std::hypot(static_cast<float>(dx), static_cast<float>(dy)) <= radius + 0.5f)
                    sweep(place.x + dx, place.y + dy);
    }
}

}  // namespace dg
