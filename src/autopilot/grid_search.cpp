/*
 * Answers two questions about a CourseGrid: can the goal be reached at all, and which way should
 * the car drive. CheckReachable floods a lenient map breadth first, while FindRoute runs a
 * cheapest-path search weighted by the distances from Clearance and smooths the result into world
 * points. Both work on states of cell plus key mask, since a door may be closed on one visit and
 * open on the next, after a key was picked up. Masks only gain bits along a way, so a cell has at
 * most 16 states and the searches end.
 */
#include "autopilot/grid_search.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <queue>
#include <set>

namespace dg {

namespace {

// One bit per key kind gives 16 masks, from 0 for no key to 15 for all four. A state's index is
// cell * KEY_MASKS + mask.
constexpr int KEY_MASKS = 1 << CourseGrid::KEY_KINDS;
// The four straight steps come first and the diagonals after them. The step costs below tell them
// apart by k < 4, so this order must hold.
constexpr int DX[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int DY[8] = {0, 0, 1, -1, 1, -1, 1, -1};

// Needs a cell that is Inside: x = -1 would name the last cell of the row before.
size_t Cell(const CourseGrid& g, int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(g.width()) + static_cast<size_t>(x);
}

// Floor rather than a plain cast, because a cast rounds towards zero: x = -0.5 must give cell -1,
// outside the grid, and not cell 0.
Point CellOf(Vec2 p) {
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
}

// A door opens for a key of its colour or a rainbow key; a rainbow door for any.
bool Opens(uint8_t door, int mask) {
    if (door == CourseGrid::RAINBOW) return mask != 0;
    // With mask 2 (kind 1 held) a door of kind 1 opens and one of kind 2 stays shut; mask 8, the
    // rainbow key, opens both.
    return (mask & (1 << door)) || (mask & (1 << CourseGrid::RAINBOW));
}

// Chessboard distance from every cell to the nearest cell with ground (rails
// reach further: their platforms carry ground along them).
std::vector<int> GroundDistance(const CourseGrid& g) {
    // A cell keeps 1 << 20 if the grid has no ground at all, far above GAP_REACH, so it is
    // impassable.
    std::vector<int> d(static_cast<size_t>(g.width()) * static_cast<size_t>(g.height()), 1 << 20);
    std::deque<Point> queue;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            if (g.ground(x, y) != CourseGrid::VOID) {
                // With GAP_REACH at 6, a head start of -4 makes cells up to 10 away from a rail
                // passable, against 6 for other ground.
                d[Cell(g, x, y)] = g.ground(x, y) == CourseGrid::RAIL ? -4 : 0;
                queue.push_back({x, y});
            }
    // Rails first: their head start is spent before plain ground's.
    std::stable_sort(queue.begin(), queue.end(),
                     [&](Point a, Point b) { return d[Cell(g, a.x, a.y)] < d[Cell(g, b.x, b.y)]; });
    while (!queue.empty()) {
        Point p = queue.front();
        queue.pop_front();
        const int next = d[Cell(g, p.x, p.y)] + 1;
        for (int k = 0; k < 8; ++k) {
            int x = p.x + DX[k], y = p.y + DY[k];
            // A cell is queued again whenever a shorter distance turns up, so road next to a rail
            // drops from 0 to -3 and passes that on.
            if (!g.Inside(x, y) || d[Cell(g, x, y)] <= next) continue;
            d[Cell(g, x, y)] = next;
            queue.push_back({x, y});
        }
    }
    return d;
}

// Floods the grid from one point. The ground distances are computed once and serve every Run, and
// the grid is held by reference, so it must outlive the Search.
struct Search {
    const CourseGrid& g;
    std::vector<int> groundDistance;
    std::vector<uint8_t> seen;  // per cell, a bit per key mask
    std::vector<uint8_t> seenMasks;

    explicit Search(const CourseGrid& grid)
        : g(grid),
          groundDistance(GroundDistance(grid)),
          seen(static_cast<size_t>(grid.width()) * static_cast<size_t>(grid.height()) * KEY_MASKS,
               0) {}

    bool Passable(int x, int y, int mask, bool doorsOpen) const {
        // Void cells near ground pass, since the car may skip across them. The Inside test must
        // come first, as the array lookup relies on it.
        if (!g.Inside(x, y) || groundDistance[Cell(g, x, y)] > GAP_REACH) return false;
        const auto o = g.object(x, y);
        if (o == CourseGrid::WALL) return false;
        if (o == CourseGrid::DOOR && !doorsOpen && !Opens(g.kind(x, y), mask)) return false;
        return true;
    }
    bool& Seen(int x, int y, int mask) {
        return reinterpret_cast<bool&>(seen[Cell(g, x, y) * KEY_MASKS + static_cast<size_t>(mask)]);
    }

    // Everything reachable from `start`: calls `visit(x, y, mask)` once per state.
    template <typename Visit>
    void Run(Point start, bool doorsOpen, Visit visit) {
        // Clears the states of the run before, so one Search can be run again with another
        // doorsOpen.
        std::fill(seen.begin(), seen.end(), 0);
        struct State {
            int x, y, mask;
        };
        std::deque<State> queue;
        auto push = [&](int x, int y, int mask) {
            if (!Passable(x, y, mask, doorsOpen)) return;
            // The key is added before the Seen test, so a key's cell is stored with the key
            // already held. Going back over known cells with the larger mask makes new states,
            // which is how a door passed by earlier gets tried again.
            if (g.object(x, y) == CourseGrid::KEY) mask |= 1 << g.kind(x, y);
            if (Seen(x, y, mask)) return;
            Seen(x, y, mask) = true;
            queue.push_back({x, y, mask});
        };
        push(start.x, start.y, 0);
        std::set<std::pair<int, int>> jumpedFrom;  // (region cell, mask) of jumps already made
        while (!queue.empty()) {
            State s = queue.front();
            queue.pop_front();
            visit(s.x, s.y, s.mask);
            for (int k = 0; k < 8; ++k) push(s.x + DX[k], s.y + DY[k], s.mask);
            int reach = 0;
            if (g.ground(s.x, s.y) == CourseGrid::BOUNCE) reach = BOUNCE_REACH;
            // Tested after the bounce, so a flight power-up lying on bounce ground gets the longer
            // reach.
            if (g.object(s.x, s.y) == CourseGrid::FLIGHT) reach = FLIGHT_REACH;
            if (!reach) continue;
            // Neighbouring jump cells land alike: one jump per 4 x 4 block.
            const int block =
                (s.y / 4) * ((g.width() + 3) / 4) + s.x / 4 + (reach > 100 ? 1 << 24 : 0);
            // The mask is part of the entry, so the same block jumps again once another key is
            // held.
            if (!jumpedFrom.insert({block, s.mask}).second) continue;
            // Tries every cell in a circle round the jump, clamped to the grid. What lies between
            // is ignored, walls and doors included; push checks just the landing cell.
            for (int y = std::max(0, s.y - reach); y <= std::min(g.height() - 1, s.y + reach); ++y)
                for (int x = std::max(0, s.x - reach); x <= std::min(g.width() - 1, s.x + reach);
                     ++x)
                    if ((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y) <= reach * reach)
                        push(x, y, s.mask);
        }
    }
};

}  // namespace

Reachability CheckReachable(const CourseGrid& g, Vec2 startPoint, int missilesNeeded) {
    Reachability r;
    const Point start = CellOf(startPoint);
    if (!g.Inside(start.x, start.y)) {
        r.reason = "the course has no start";
        return r;
    }
    // A fight is won by missiles, so it may lack a finish.
    if (missilesNeeded <= 0 && g.finishCells().empty()) {
        r.reason = "the course has no finish";
        return r;
    }
    Search search(g);
    bool finish = false;
    int top = 0;
    std::set<std::pair<int, int>> missiles;
    // Resets the results before each flood, so whatever is needed from one run must be copied out
    // before the next.
    auto run = [&](bool doorsOpen) {
        finish = false;
        top = 0;
        missiles.clear();
        search.Run(start, doorsOpen, [&](int x, int y, int) {
            top = std::max(top, y);
            const auto o = g.object(x, y);
            if (o == CourseGrid::FINISH) finish = true;
            if (o == CourseGrid::MISSILE) {
                // A missile is one object however many of its cells are reached.
                for (const Point& m : g.missileCells())
                    if (x >= m.x && x < m.x + 2 && y >= m.y && y < m.y + 2)
                        missiles.insert({m.x, m.y});
            }
        });
    };
    run(false);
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
    r.reachable = finish;
    if (finish) return r;
    // Saved now because the second run overwrites top, and the message should name the row reached
    // with doors closed.
    const int reachedTop = top;
    // Runs again with every door open, purely to choose the message: if the finish is reached now,
    // keys are what is missing, otherwise ground is.
    run(true);
    if (finish)
        r.reason = "every way to the finish passes a door whose key cannot be reached before it";
    else
        r.reason = "no ground joins the start to the finish: the car gets no further than row " +
                   std::to_string(reachedTop);
    return r;
}

// A cheapest-path search that starts from all edge cells at once, with 1 for a straight step and
// about 1.414 for a diagonal one. Distances therefore follow grid steps and come out slightly
// longer than straight lines.
std::vector<float> Clearance(const CourseGrid& g) {
    const size_t n = static_cast<size_t>(g.width()) * static_cast<size_t>(g.height());
    std::vector<float> d(n, 1e9f);
    using Item = std::pair<float, size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) {
            const auto o = g.object(x, y);
            const bool bad = g.ground(x, y) == CourseGrid::VOID || o == CourseGrid::WALL ||
                             o == CourseGrid::HAZARD;
            // The course's sides count as edges too.
            const bool side = x == 0 || x == g.width() - 1;
            if (bad || side) {
                // A side cell gets 1, as if void lay just beyond it, so an open cell at x = 3 has
                // at most 4. The first and last rows get no such treatment.
                d[Cell(g, x, y)] = bad ? 0.0f : 1.0f;
                queue.push({d[Cell(g, x, y)], Cell(g, x, y)});
            }
        }
    while (!queue.empty()) {
        auto [dist, i] = queue.top();
        queue.pop();
        // Improved cells are pushed again rather than updated in the queue, so an entry worse than
        // the stored distance is out of date.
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

// Cost of one straight step onto the cell, relative to plain road. Three rows of SLOW cost as much
// as nine of road, so a short detour round them wins.
float GroundCost(CourseGrid::Ground ground) {
    switch (ground) {
        case CourseGrid::ROAD:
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
    // Cheapest turns void cells away by their clearance of 0 before it asks for a cost, so this is
    // a fallback.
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
        return static_cast<int64_t>(Cell(g, x, y) * KEY_MASKS + static_cast<size_t>(m));
    };
    if (!g.Inside(from.x, from.y)) return {};
    const int64_t first = state(from.x, from.y, mask);
    cost[static_cast<size_t>(first)] = 0;
    queue.push({0, first});
    // One more than the wanted clearance, so that the penalty reaches 0 at the first cell with
    // that many free cells beside it.
    const float margin = static_cast<float>(o.clearance) + 1;
    int64_t found = -1;
    while (!queue.empty()) {
        auto [c, s] = queue.top();
        queue.pop();
        // Out of date: the state was reached more cheaply after this entry was pushed.
        if (c > cost[static_cast<size_t>(s)]) continue;
        const int m = static_cast<int>(s % KEY_MASKS);
        const size_t cell = static_cast<size_t>(s / KEY_MASKS);
        const int x = static_cast<int>(cell % static_cast<size_t>(g.width()));
        const int y = static_cast<int>(cell / static_cast<size_t>(g.width()));
        // Tested when the state leaves the queue, not when it is pushed, because only then is its
        // cost known to be the lowest. If the start already meets the goal, the result is that
        // single cell.
        if (goal(x, y)) {
            found = s;
            break;
        }
        for (int k = 0; k < 8; ++k) {
            int nx = x + DX[k], ny = y + DY[k];
            if (!g.Inside(nx, ny)) continue;
            const size_t ni = Cell(g, nx, ny);
            // Void, wall and hazard cells have clearance 0 and all others at least 1, so this bars
            // exactly the cells the car must not touch.
            if (clearance[ni] < 1) continue;
            const auto obj = g.object(nx, ny);
            if (obj == CourseGrid::DOOR && !Opens(g.kind(nx, ny), m)) continue;
            int nm = m;
            if (obj == CourseGrid::KEY) nm |= 1 << g.kind(nx, ny);
            // With clearance 2 and edgePenalty 4, margin is 3: a road cell at clearance 1 costs 1
            // + 4 * 2 * 2 = 17, one at 2 costs 5, and one at 3 or more costs 1. The square makes
            // the way hug an edge only where nothing wider is near.
            const float tight = std::max(0.0f, margin - clearance[ni]);
            const float step = (k < 4 ? 1.0f : 1.41421356f) *
                               (GroundCost(g.ground(nx, ny)) + o.edgePenalty * tight * tight);
            const int64_t ns = state(nx, ny, nm);
            if (c + step < cost[static_cast<size_t>(ns)]) {
                cost[static_cast<size_t>(ns)] = c + step;
                parent[static_cast<size_t>(ns)] = s;
                queue.push({c + step, ns});
            }
        }
    }
    // Returns before mask is written, so a failed search leaves the caller's keys as they were.
    if (found < 0) return {};
    mask = static_cast<int>(found % KEY_MASKS);
    std::vector<Point> cells;
    // Walks back to the first state, whose parent stays -1. Following states rather than cells
    // allows a way that crosses the same cell twice, before and after fetching a key.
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
    // Adds one stretch to the way and carries position and keys into the next. It drops the
    // stretch's first cell, which is already the last of cells; on failure nothing changes, so the
    // next goal is tried from the same place.
    auto leg = [&](auto goal) {
        std::vector<Point> part = Cheapest(g, clearance, at, mask, o, goal);
        if (part.empty()) return false;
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
            // The result is ignored on purpose: a missile that cannot be reached is passed over
            // and the way goes on.
            leg([&](int x, int y) { return x >= m.x && x <= m.x + 1 && y >= m.y && y <= m.y + 1; });
        }
        // Any cell in the last three rows will do as the end of the track.
        const int top = g.height() - 3;
        leg([&](int, int y) { return y >= top; });
    } else if (!leg([&](int x, int y) { return g.object(x, y) == CourseGrid::FINISH; })) {
        return {};
    }
    // Without a single step there is no road to follow, so this counts as no route.
    if (cells.size() < 2) return {};
    // Cell centres, smoothed so that pursuit does not chase the grid's steps.
    std::vector<Vec2> raw;
    for (const Point& c : cells) raw.push_back({c.x + 0.5f, c.y + 0.5f});
    std::vector<Vec2> route(raw.size());
    const int window = 3;
    for (size_t i = 0; i < raw.size(); ++i) {
        Vec2 sum;
        int count = 0;
        for (int k = -window; k <= window; ++k) {
            // Signed, because i + k goes below zero for the first points, where an unsigned index
            // would wrap. Near both ends the mean is taken over fewer points, down to 4 instead of
            // 7.
            const long j = static_cast<long>(i) + k;
            if (j < 0 || j >= static_cast<long>(raw.size())) continue;
            sum += raw[static_cast<size_t>(j)];
            ++count;
        }
        route[i] = sum * (1.0f / static_cast<float>(count));
    }
    // On a straight way the first mean covers points 0 to 3 and lies 1.5 cells ahead, so the car's
    // real place is put back.
    route.front() = startPoint;
    return route;
}

}  // namespace dg
