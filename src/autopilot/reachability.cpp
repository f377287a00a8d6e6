#include "autopilot/reachability.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <queue>
#include <set>

#include "autopilot/car_limits.h"
#include "autopilot/grid_steps.h"

namespace dg {

namespace {

using namespace grid_steps;

// Moves to the 8 neighbours and the 8 knight's moves: a path of them is at
// most this much longer than the straight line (1 / cos 13.3 degrees).
constexpr float PATH_STRETCH = 1.0275f;
constexpr int KX[8] = {2, 2, -2, -2, 1, -1, 1, -1};
constexpr int KY[8] = {1, -1, 1, -1, 2, 2, -2, -2};

// Chessboard distance from every cell to the nearest cell with ground (a
// moving platform's cells count: it comes over them).
std::vector<int> GroundDistance(const CourseGrid& g) {
    std::vector<int> d(static_cast<size_t>(g.width()) * static_cast<size_t>(g.height()), 1 << 20);
    std::deque<Point> queue;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            if (g.ground(x, y) != CourseGrid::VOID) {
                d[Cell(g, x, y)] = 0;
                queue.push_back({x, y});
            }
    while (!queue.empty()) {
        Point p = queue.front();
        queue.pop_front();
        const int next = d[Cell(g, p.x, p.y)] + 1;
        for (int k = 0; k < 8; ++k) {
            int x = p.x + DX[k], y = p.y + DY[k];
            if (!g.Inside(x, y) || d[Cell(g, x, y)] <= next) continue;
            d[Cell(g, x, y)] = next;
            queue.push_back({x, y});
        }
    }
    return d;
}

// The least time to every state (cell, keys held), at the car's top speed
// on the forgiving map.
struct Search {
    const CourseGrid& g;
    const CarLimits& limits = Limits();
    std::vector<int> groundDistance;
    std::vector<float> time;  // per cell, a slot per key mask
    bool gatesHold = true;

    explicit Search(const CourseGrid& grid)
        : g(grid),
          groundDistance(GroundDistance(grid)),
          time(static_cast<size_t>(grid.width()) * static_cast<size_t>(grid.height()) * KEY_MASKS,
               kNever) {}

    static constexpr float kNever = 1e30f;

    bool Passable(int x, int y, int mask, bool doorsOpen) const {
        if (!g.Inside(x, y) || groundDistance[Cell(g, x, y)] > GAP_REACH) return false;
        const auto o = g.object(x, y);
        if (o == CourseGrid::WALL) return false;
        if (o == CourseGrid::DOOR && !doorsOpen && !Opens(g.kind(x, y), mask)) return false;
        return true;
    }
    // Passed over by a knight's move: no gate's direction to judge there.
    bool Open(int x, int y, int mask, bool doorsOpen) const {
        return Passable(x, y, mask, doorsOpen) && g.object(x, y) != CourseGrid::GATE;
    }
    // A gate kills a car that comes at it from the far side.
    bool Enters(int fromX, int fromY, int x, int y) const {
        return !gatesHold || GateLets(g, x - fromX, y - fromY, x, y);
    }
    // How far a float from this bounce cell may carry the car: further
    // where a boost may push it in the same tick, or magnets pull it on.
    float JumpReach(int x, int y) const {
        float reach = limits.bounceReach;
        // Two wheels of the car stand up to 3 cells apart.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (g.Inside(x + dx, y + dy) && g.ground(x + dx, y + dy) == CourseGrid::BOOST)
                    reach = limits.boostedReach;
        return reach + static_cast<float>(g.magnets()) * limits.magnetReach;
    }
    // Cells a second, the fastest any way of moving on this course goes.
    float TopSpeed() const {
        float top = limits.groundSpeed + g.platformSpeed();
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) {
                if (g.ground(x, y) == CourseGrid::BOUNCE)
                    top = std::max(top, JumpReach(x, y) / limits.bounceSeconds);
                if (g.object(x, y) == CourseGrid::FLIGHT)
                    top = std::max(top, limits.flightReach / limits.flightSeconds);
            }
        return top;
    }
    float& Time(int x, int y, int mask) {
        return time[Cell(g, x, y) * KEY_MASKS + static_cast<size_t>(mask)];
    }

    // Everything reachable from `start`: calls `visit(x, y, mask, seconds)`
    // once per state, soonest first.
    template <typename Visit>
    void Run(Point start, bool doorsOpen, Visit visit) {
        std::fill(time.begin(), time.end(), kNever);
        using Item = std::pair<float, int64_t>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        auto push = [&](int fromX, int fromY, int x, int y, int mask, float t) {
            if (!Passable(x, y, mask, doorsOpen) || !Enters(fromX, fromY, x, y)) return;
            if (g.object(x, y) == CourseGrid::KEY) mask |= 1 << g.kind(x, y);
            float& best = Time(x, y, mask);
            if (t >= best) return;
            best = t;
            queue.push(
                {t, static_cast<int64_t>(Cell(g, x, y) * KEY_MASKS + static_cast<size_t>(mask))});
        };
        push(start.x, start.y, start.x, start.y, 0, 0);
        // A platform carries a car riding it on top of its own speed.
        const float step = 1 / (limits.groundSpeed * PATH_STRETCH);
        const float ridden = 1 / ((limits.groundSpeed + g.platformSpeed()) * PATH_STRETCH);
        while (!queue.empty()) {
            const auto [t, state] = queue.top();
            queue.pop();
            const int mask = static_cast<int>(state % KEY_MASKS);
            const size_t cell = static_cast<size_t>(state / KEY_MASKS);
            const int x = static_cast<int>(cell % static_cast<size_t>(g.width()));
            const int y = static_cast<int>(cell / static_cast<size_t>(g.width()));
            if (t > Time(x, y, mask)) continue;
            visit(x, y, mask, t);
            auto per = [&](int nx, int ny) {
                const bool riding = g.ground(x, y) == CourseGrid::RAIL ||
                                    (g.Inside(nx, ny) && g.ground(nx, ny) == CourseGrid::RAIL);
                return riding ? ridden : step;
            };
            for (int k = 0; k < 8; ++k) {
                const int nx = x + DX[k], ny = y + DY[k];
                push(x, y, nx, ny, mask, t + (k < 4 ? 1.0f : 1.41421356f) * per(nx, ny));
            }
            // A knight's move only shortens the time to where the steps
            // reach too: both cells it passes between must be open.
            for (int k = 0; k < 8; ++k) {
                const bool wide = std::abs(KX[k]) == 2;
                const int ax = wide ? x + KX[k] / 2 : x, ay = wide ? y : y + KY[k] / 2;
                const int bx = wide ? ax : x + KX[k], by = wide ? y + KY[k] : ay;
                if (Open(ax, ay, mask, doorsOpen) && Open(bx, by, mask, doorsOpen))
                    push(x, y, x + KX[k], y + KY[k], mask,
                         t + 2.23606798f * per(x + KX[k], y + KY[k]));
            }
            float reach = 0, seconds = 0;
            if (g.ground(x, y) == CourseGrid::BOUNCE) {
                reach = JumpReach(x, y);
                seconds = limits.bounceSeconds;
            }
            if (g.object(x, y) == CourseGrid::FLIGHT) {
                reach = limits.flightReach;
                seconds = limits.flightSeconds;
            }
            if (reach <= 0) continue;
            // Afloat, the car covers its reach in its time at most; a few
            // cells are the wheels' and the cells' own size.
            const float perCell = seconds / reach;
            const int r = static_cast<int>(std::ceil(reach));
            for (int ly = std::max(0, y - r); ly <= std::min(g.height() - 1, y + r); ++ly)
                for (int lx = std::max(0, x - r); lx <= std::min(g.width() - 1, x + r); ++lx) {
                    const float d =
                        std::hypot(static_cast<float>(lx - x), static_cast<float>(ly - y));
                    if (d <= reach) push(x, y, lx, ly, mask, t + std::max(0.0f, d - 3) * perCell);
                }
        }
    }
};

std::string Tenths(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

}  // namespace

Reachability CheckReachable(const CourseGrid& g, Vec2 startPoint, int missilesNeeded,
                            double timeLimit) {
    Reachability r;
    const Point start = CellOf(startPoint);
    if (!g.Inside(start.x, start.y)) {
        r.reason = "the course has no start";
        return r;
    }
    if (missilesNeeded <= 0 && g.finishCells().empty()) {
        r.reason = "the course has no finish";
        return r;
    }
    Search search(g);
    double finish = -1;  // the soonest a finish cell is reached, or -1
    int top = 0;
    std::set<std::pair<int, int>> missiles;
    auto run = [&](bool doorsOpen, bool gatesHold) {
        finish = -1;
        top = 0;
        missiles.clear();
        search.gatesHold = gatesHold;
        search.Run(start, doorsOpen, [&](int x, int y, int, float t) {
            // Where the road ends, not where the search's allowance for
            // skipping a gap does.
            if (g.ground(x, y) != CourseGrid::VOID) top = std::max(top, y);
            const auto o = g.object(x, y);
            if (o == CourseGrid::FINISH && finish < 0) finish = t;
            if (o == CourseGrid::MISSILE) {
                // A missile is one object however many of its cells are reached.
                for (const Point& m : g.missileCells())
                    if (x >= m.x && x < m.x + 2 && y >= m.y && y < m.y + 2)
                        missiles.insert({m.x, m.y});
            }
        });
    };
    run(false, true);
    r.missilesReached = static_cast<int>(missiles.size());
    if (missilesNeeded > 0) {
        r.reachable = r.missilesReached >= missilesNeeded;
        if (!r.reachable)
            r.reason = g.missileCells().empty()
                           ? "the track has no friendly missile to hit the boss with"
                           : "only " + std::to_string(r.missilesReached) +
                                 " friendly missiles can be reached on this track; the boss "
                                 "takes " +
                                 std::to_string(missilesNeeded);
        return r;
    }
    if (finish >= 0) {
        // The wheels touch the finish a little before the centre is on it.
        r.fastestSeconds = std::max(0.0, finish - 2 / search.limits.groundSpeed);
        // No way is shorter than the straight line, flown or floated at the
        // fastest the course allows.
        float line = 1e30f;
        for (const Point& f : g.finishCells()) {
            const float dx = std::max({0.0f, f.x - startPoint.x, startPoint.x - (f.x + 1)});
            const float dy = std::max({0.0f, f.y - startPoint.y, startPoint.y - (f.y + 1)});
            line = std::min(line, std::hypot(dx, dy));
        }
        r.fastestSeconds = std::max(
            r.fastestSeconds, static_cast<double>(std::max(0.0f, line - 2) / search.TopSpeed()));
        r.reachable = timeLimit <= 0 || r.fastestSeconds <= timeLimit;
        if (!r.reachable)
            r.reason = "the time limit of " + Tenths(timeLimit) +
                       " s is shorter than the fastest way to the finish at the car's top speed, " +
                       Tenths(r.fastestSeconds) + " s";
        return r;
    }
    const int reachedTop = top;
    run(true, true);
    if (finish >= 0) {
        r.reason = "every way to the finish passes a door whose key cannot be reached before it";
        return r;
    }
    run(true, false);
    if (finish >= 0)
        r.reason = "every way to the finish crosses a one-way gate against its direction";
    else
        r.reason = "no ground joins the start to the finish: the car gets no further than row " +
                   std::to_string(reachedTop);
    return r;
}

}  // namespace dg
