/*
 * Searches a CourseGrid for the cheapest drivable road and turns it into smoothed world points.
 * FindRoute computes Clearance once and then calls Cheapest leg by leg, each leg starting from the
 * cell and the key mask where the last one ended. Cheapest is Dijkstra's search over pairs of cell
 * and key mask, so the same cell can be passed again once a key has been picked up. The joined
 * cells are filled in where the road leaps, then averaged.
 */
#include "autopilot/grid_search.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <queue>

#include "autopilot/grid_steps.h"

namespace dg {

using namespace grid_steps;

namespace {

// A void cell between ground on two opposite sides: a car two cells long
// rolls over it (a platform's patch is cut out of the ground that way).
bool Crack(const CourseGrid& g, int x, int y) {
    // Anything outside the grid counts as void, so a void cell on the border is no crack in the
    // direction that leaves the grid.
    auto ground = [&](int i, int j) {
        return g.Inside(i, j) && g.ground(i, j) != CourseGrid::VOID;
    };
    return (ground(x - 1, y) && ground(x + 1, y)) || (ground(x, y - 1) && ground(x, y + 1));
}

}  // namespace

// Dijkstra's search from many sources at once: every forbidden cell starts at 0, and distances
// spread outwards by 1 for a straight step and 1.41 for a diagonal one.
std::vector<float> Clearance(const CourseGrid& g) {
    const size_t n = static_cast<size_t>(g.width()) * static_cast<size_t>(g.height());
    std::vector<float> d(n, 1e9f);
    using Item = std::pair<float, size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) {
            const auto o = g.object(x, y);
            const bool bad = (g.ground(x, y) == CourseGrid::VOID && !Crack(g, x, y)) ||
                             o == CourseGrid::WALL || o == CourseGrid::HAZARD;
            // The course's sides count as edges too.
            const bool side = x == 0 || x == g.width() - 1;
            // A side cell starts at 1, as if void lay just beyond it, and so remains drivable. The
            // first and last rows get no such treatment.
            if (bad || side) {
                d[Cell(g, x, y)] = bad ? 0.0f : 1.0f;
                queue.push({d[Cell(g, x, y)], Cell(g, x, y)});
            }
        }
    while (!queue.empty()) {
        auto [dist, i] = queue.top();
        queue.pop();
        // A cell is queued again whenever its distance drops; the older, longer entries are
        // skipped here.
        if (dist > d[i]) continue;
        const int x = static_cast<int>(i % static_cast<size_t>(g.width()));
        const int y = static_cast<int>(i / static_cast<size_t>(g.width()));
        for (int k = 0; k < 8; ++k) {
            int nx = x + DX[k], ny = y + DY[k];
            if (!g.Inside(nx, ny)) continue;
            const float nd = dist + (k < 4 ? 1.0f : 1.41421356f);
            if (nd < d[Cell(g, nx, ny)]) {
                d[Cell(g, nx, ny)] = nd;
                queue.push({nd, Cell(g, nx, ny)});
            }
        }
    }
    return d;
}

namespace {

// Leaps from a bounce, in cells: a car afloat for 1.1 s covers about 20 at
// its cruising speed, and up to 35 at its top speed (car_limits.h).
constexpr int JUMPS[] = {14, 18, 22, 28, 34};
// Flights, in cells: one lasts 7.2 s, at some 30 cells a second or more.
constexpr int FLIGHTS[] = {30, 60, 90, 120, 150};

// The price of one cell of travel, with plain road as 1. VOID has a price because cracks pass the
// clearance test: at a million a cell they are the last resort.
float GroundCost(CourseGrid::Ground ground) {
    switch (ground) {
        case CourseGrid::ROAD:
        case CourseGrid::BOOST:
            return 1;
        case CourseGrid::ICE:
        case CourseGrid::ROCK:
            return 1.5f;
        case CourseGrid::SLOW:
            return 3;
        case CourseGrid::BOUNCE:
        case CourseGrid::LOCK:
            return 2;
        case CourseGrid::RAIL:
            return 6;
        case CourseGrid::VOID:
            break;
    }
    return 1e6f;
}

// The cheapest way from `from` to any cell `goal` accepts, through keys as
// the doors need them; the cells in order, or empty.
template <typename Goal>
std::vector<Point> Cheapest(const CourseGrid& g, const std::vector<float>& clearance, Point from,
                            int& mask, const RouteOptions& o, Goal goal) {
    const size_t n = static_cast<size_t>(g.width()) * static_cast<size_t>(g.height());
    std::vector<float> cost(n * KEY_MASKS, 1e30f);
    std::vector<int64_t> parent(n * KEY_MASKS, -1);
    using Item = std::pair<float, int64_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    auto state = [&](int x, int y, int m) {
        // Cell and mask packed into one number; dividing by KEY_MASKS gives back the cell, and the
        // remainder gives the mask.
        return static_cast<int64_t>(Cell(g, x, y) * KEY_MASKS + static_cast<size_t>(m));
    };
    if (!g.Inside(from.x, from.y)) return {};
    const int64_t first = state(from.x, from.y, mask);
    cost[static_cast<size_t>(first)] = 0;
    queue.push({0, first});
    const float margin = static_cast<float>(o.clearance) + 1;
    int64_t found = -1;
    while (!queue.empty()) {
        auto [c, s] = queue.top();
        queue.pop();
        if (c > cost[static_cast<size_t>(s)]) continue;
        const int m = static_cast<int>(s % KEY_MASKS);
        const size_t cell = static_cast<size_t>(s / KEY_MASKS);
        const int x = static_cast<int>(cell % static_cast<size_t>(g.width()));
        const int y = static_cast<int>(cell / static_cast<size_t>(g.width()));
        // Tested when a state leaves the queue, not when it enters, since only then is its cost
        // final. If `from` itself meets the goal, the result is that single cell.
        if (goal(x, y)) {
            found = s;
            break;
        }
        // A bounce carries the car over what lies ahead: the road may leap.
        // So does a flight, further.
        const bool bounce = g.ground(x, y) == CourseGrid::BOUNCE;
        const bool flight = g.object(x, y) == CourseGrid::FLIGHT;
        const int* leaps = flight ? FLIGHTS : JUMPS;
        const int leapCount = static_cast<int>(flight   ? std::size(FLIGHTS)
                                               : bounce ? std::size(JUMPS)
                                                        : 0);
        const int moves = 8 * (1 + leapCount);
        // Moves 0 to 7 are single steps, and each further group of eight is one leap length in all
        // directions. From a bounce, move 19 is direction 3 with JUMPS[1], 18 cells.
        for (int move = 0; move < moves; ++move) {
            const int k = move % 8;
            const int reach = move < 8 ? 1 : leaps[move / 8 - 1];
            int nx = x + DX[k] * reach, ny = y + DY[k] * reach;
            if (!g.Inside(nx, ny)) continue;
            const size_t ni = Cell(g, nx, ny);
            // This shuts out void, walls and hazards, which have clearance 0. For a leap just the
            // landing cell is tested: walls and doors below do not stop it, and keys below are not
            // picked up.
            if (clearance[ni] < 1) continue;
            const auto obj = g.object(nx, ny);
            if (obj == CourseGrid::DOOR && !Opens(g.kind(nx, ny), m)) continue;
            if (!GateLets(g, DX[k], DY[k], nx, ny)) continue;
            int nm = m;
            // Kinds 0 to 3 set the bits 1, 2, 4 and 8. Passing a door clears none of them.
            if (obj == CourseGrid::KEY) nm |= 1 << g.kind(nx, ny);
            // The penalty grows with the square of the missing margin. With the default options
            // the margin is 3, so a road cell of clearance 1 costs 1 + 4 * 2 * 2 = 17, and one of
            // clearance 3 costs 1. A leap pays the landing cell's price over its whole length.
            const float tight = std::max(0.0f, margin - clearance[ni]);
            const float step = (k < 4 ? 1.0f : 1.41421356f) * static_cast<float>(reach) *
                               (GroundCost(g.ground(nx, ny)) + o.edgePenalty * tight * tight);
            const int64_t ns = state(nx, ny, nm);
            if (c + step < cost[static_cast<size_t>(ns)]) {
                cost[static_cast<size_t>(ns)] = c + step;
                parent[static_cast<size_t>(ns)] = s;
                queue.push({c + step, ns});
            }
        }
    }
    if (found < 0) return {};
    // The mask is handed back on success alone, so a failed search leaves the caller's keys as
    // they were.
    mask = static_cast<int>(found % KEY_MASKS);
    std::vector<Point> cells;
    // The starting state has parent -1, which ends the walk back.
    for (int64_t s = found; s >= 0; s = parent[static_cast<size_t>(s)]) {
        const size_t cell = static_cast<size_t>(s / KEY_MASKS);
        cells.push_back({static_cast<int>(cell % static_cast<size_t>(g.width())),
                         static_cast<int>(cell / static_cast<size_t>(g.width()))});
    }
    std::reverse(cells.begin(), cells.end());
    return cells;
}

}  // namespace

std::vector<Vec2> FindRoute(const CourseGrid& g, Vec2 startPoint, const RouteOptions& o) {
    const std::vector<float> clearance = Clearance(g);
    Point at = CellOf(startPoint);
    int mask = 0;
    std::vector<Point> cells{at};
    // Extends the road to the nearest goal by cost. When it fails, `at`, `mask` and `cells` are
    // unchanged, so the next leg can start from the same place.
    auto leg = [&](auto goal) {
        std::vector<Point> part = Cheapest(g, clearance, at, mask, o, goal);
        if (part.empty()) return false;
        // The first cell of a leg is the last one of the leg before, so it is left out.
        cells.insert(cells.end(), part.begin() + 1, part.end());
        at = part.back();
        return true;
    };
    if (o.visitMissiles) {
        std::vector<Point> missiles = g.missileCells();
        std::sort(missiles.begin(), missiles.end(),
                  [](Point a, Point b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
        for (const Point& m : missiles) {
            if (m.y < at.y) continue;  // behind: the car does not turn back
            // The goal is the 2 by 2 square from the missile's cell. The result is ignored on
            // purpose: a missile that cannot be reached is passed over and the next one is tried.
            leg([&](int x, int y) { return x >= m.x && x <= m.x + 1 && y >= m.y && y <= m.y + 1; });
        }
        // Any cell of the last three rows ends the climb: 197 to 199 on a course 200 high.
        const int top = g.height() - 3;
        leg([&](int, int y) { return y >= top; });
    } else if (!leg([&](int x, int y) { return g.object(x, y) == CourseGrid::FINISH; })) {
        return {};
    }
    if (cells.size() < 2) return {};
    // Cell centres, smoothed so that pursuit does not chase the grid's steps.
    std::vector<Vec2> raw;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Vec2 c{cells[i].x + 0.5f, cells[i].y + 0.5f};
        // A leap becomes a straight line of points a cell apart.
        if (i > 0) {
            const Vec2 from = raw.back();
            // Rounded down, so neighbouring cells, diagonal ones too, get no points between them,
            // while a straight leap of 14 cells gets 13.
            const int steps = static_cast<int>(std::sqrt((c - from).SqrLength()));
            for (int k = 1; k < steps; ++k)
                raw.push_back(from +
                              (c - from) * (static_cast<float>(k) / static_cast<float>(steps)));
        }
        raw.push_back(c);
    }
    std::vector<Vec2> route(raw.size());
    const int window = 3;
    for (size_t i = 0; i < raw.size(); ++i) {
        Vec2 sum;
        int count = 0;
        for (int k = -window; k <= window; ++k) {
            // Signed, because i - 3 would wrap round at the start of an unsigned index. Near the
            // ends the mean is taken over fewer than seven points.
            const long j = static_cast<long>(i) + k;
            if (j < 0 || j >= static_cast<long>(raw.size())) continue;
            sum += raw[static_cast<size_t>(j)];
            ++count;
        }
        route[i] = sum * (1.0f / static_cast<float>(count));
    }
    // Averaging pulled the first point towards those after it; the route has to begin exactly
    // where the car stands.
    route.front() = startPoint;
    return route;
}

}  // namespace dg
