#include "content/course_generator.h"

#include <algorithm>
#include <cmath>

#include "content/course_design.h"
#include "content/course_painter.h"
#include "course/course.h"
#include "course/course_limits.h"
#include "course/entities.h"
#include "course/lost_objects.h"
#include "platform/random.h"

namespace dg {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kUp = kPi / 2;
constexpr float kStep = 0.5f;           // route sample spacing, cells
constexpr float kCruise = 18.0f;        // cells per second at the car's cruise speed
constexpr float kAcceleration = 5.67f;  // cells per second squared from a standing start
constexpr float kMinClearance = 1.5f;   // the car is one cell wide: room for half a cell each side
constexpr int kDesignTier = GeneratorSettings::MAX_TIER + 1;  // beyond every tier's choice
constexpr const char* kNoRoom = "the design's pieces do not fit between start and finish";

const PieceInfo kPieces[] = {
    {Piece::SLOW_STRIP, "slow strip", 2, 0.8f, 14, false, true},
    {Piece::ROCK_PATCH, "rock patch", 2, 1.0f, 24, false, true},
    {Piece::ICE_BEND, "ice bend", 3, 1.5f, 36, false, true},
    {Piece::SPEED_STRIP, "speed strip", 3, 1.2f, 20, true, true},
    {Piece::KEY_DOOR, "key and door", 4, 1.6f, 48, true, false},
    {Piece::ONEWAY_GATE, "oneway gate", 4, 0.8f, 16, true, true},
    {Piece::BOUNCE_GAP, "bounce gap", 5, 2.0f, 34, true, true},
    {Piece::BOOST_GAP, "boost gap", 6, 2.5f, 44, true, false},
    {Piece::OIL_STRIP, "oil strip", 6, 2.0f, 20, true, true},
    {Piece::ELECTRIC_STRIP, "electric strip", 6, 2.0f, 20, true, true},
    {Piece::MINE_FIELD, "mine field", 7, 2.5f, 36, false, true},
    {Piece::EPHEMERAL_BRIDGE, "ephemeral bridge", 7, 2.0f, 30, false, true},
    {Piece::MAGNET, "magnet", 8, 2.5f, 30, false, true},
    {Piece::TURRET_ALLEY, "turret alley", 8, 3.0f, 40, false, true},
    {Piece::CRUSHER_LANE, "crusher lane", 8, 3.0f, 34, true, true},
    {Piece::LASER_GATE, "laser gate", 9, 3.5f, 28, false, false},
    {Piece::MISSILE_POST, "missile post", 9, 3.5f, 40, false, false},
    {Piece::FLIGHT_GAP, "flight gap", 9, 2.5f, 52, true, false},
    {Piece::SEEKER_POST, "seeker post", 10, 4.0f, 36, false, true},
    {Piece::PLATFORM_CROSSING, "platform crossing", kDesignTier, 3.0f, 40, true, false, true},
    {Piece::BLADE_GAUNTLET, "blade gauntlet", kDesignTier, 3.0f, 28, false, true, true},
    {Piece::STASIS_STOP, "stasis stop", kDesignTier, 0.5f, 12, false, true, true},
    {Piece::KEY_LOOP, "key loop", kDesignTier, 2.0f, 64, true, false, true},
    {Piece::FAST_FORK, "fast fork", kDesignTier, 1.5f, 48, false, false, true},
};
static_assert(std::size(kPieces) == static_cast<size_t>(Piece::COUNT));

struct Vec {
    float x, y;
};

// One point of the traced route: its centre, the heading there and half the corridor's width. The
// half given by Trace is provisional: WidenRoute replaces it, and mines and bridges change it
// again. Airborne samples are left out of the clearance, since the void under a jump is no hazard.
struct Sample {
    float x, y, heading, half;
    bool airborne = false;
};

// A stretch of the route given to one piece (or none: a calm connector).
struct Slot {
    // Rows the stretch covers. SamplesIn takes y0 but not y1, so a sample on the border of two
    // neighbouring slots belongs to the upper one only.
    float y0, y1;
    // An index into kPieces, or -1. KeepStraightSlots can turn a piece back into -1, and the
    // stretch then counts as calm when forks, rims and spurs are laid.
    int piece = -1;
    float x = 40;
};

float Wrap(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// The directed-family offset whose direction is nearest the heading
// (0 up, counter-clockwise in steps of 45 degrees).
int DirectionOf(float heading) {
    // C++ keeps the sign in a remainder, hence the added 8 and the second modulo. A heading of 0
    // (right) is -2 eighths from up, and (-2 % 8 + 8) % 8 gives 6; a heading of pi (left) gives 2.
    float turns = Wrap(heading - kUp) / (kPi / 4);
    return (static_cast<int>(std::lround(turns)) % 8 + 8) % 8;
}

// Follows the waypoints like a car: pursuit of a point ahead on the polyline,
// never turning tighter than `minRadius`, so that every bend of the route can
// be driven.
std::vector<Sample> Trace(const std::vector<Vec>& points, float minRadius, float half) {
    // The first waypoint itself is not recorded: the first sample lies one step beyond it.
    // Consecutive samples are kStep apart along the path, which is why the measures turn a count
    // of samples into a length.
    std::vector<Sample> out;
    if (points.size() < 2) return out;
    constexpr float kLookahead = 9.0f;
    Vec p = points[0];
    float heading = kUp;
    size_t seg = 0;
    // Moving on to the next segment also uses up a turn of this loop. The bound ends a trace that
    // would circle a waypoint it cannot reach; the builders then notice that the last sample is
    // too low.
    for (int step = 0; step < 8000; ++step) {
        // Projection on the current segment; move on when past its end.
        Vec a = points[seg], b = points[seg + 1];
        float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // t is how far along the segment the car's projection lies: below 0 before its start, 1 or
        // more past its end. A segment of no length counts as passed, which avoids a division by
        // zero.
        float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 1;
        if (t >= 1 && seg + 2 < points.size()) {
            ++seg;
            continue;
        }
        // Reaching the height of the last waypoint is enough, whatever the sideways error. Callers
        // that care about the sideways position read it from the last sample.
        if (t >= 1 || p.y >= points.back().y) break;
        // The point kLookahead further along the polyline.
        float left = kLookahead;
        Vec from{a.x + dx * std::max(t, 0.0f), a.y + dy * std::max(t, 0.0f)};
        Vec target = points.back();
        // Walks the rest of the polyline, using up the look-ahead distance. With 4 cells left to
        // the next waypoint, the target lies 5 cells into the segment after it. `left` stays above
        // zero, so the division by l below happens only when l is positive too. If the polyline
        // runs out first, the target stays the last waypoint.
        for (size_t i = seg; i + 1 < points.size(); ++i) {
            Vec to = points[i + 1];
            float l = std::hypot(to.x - from.x, to.y - from.y);
            if (l >= left) {
                target = {from.x + (to.x - from.x) * left / l, from.y + (to.y - from.y) * left / l};
                break;
            }
            left -= l;
            from = to;
        }
        float want = std::atan2(target.y - p.y, target.x - p.x);
        // Turning by at most kStep / minRadius per step of kStep is what holds the curve to the
        // radius: with 16 cells it is 0.5 / 16 = 0.031 radians a step. A sharp corner in the
        // waypoints is therefore overshot rather than followed, and the route can lean away from
        // the line between them.
        float turn = std::clamp(Wrap(want - heading), -kStep / minRadius, kStep / minRadius);
        heading += turn;
        p.x += kStep * std::cos(heading);
        p.y += kStep * std::sin(heading);
        out.push_back({p.x, p.y, heading, half});
    }
    return out;
}

// Seconds to drive `length` cells from a standing start at cruise speed.
float CruiseSeconds(float length) {
    // The cells needed to reach cruise speed: 18 * 18 / (2 * 5.67), about 28.6, taking about 3.2
    // s. A route of 100 cells then adds 71.4 / 18, about 4.0 s, for 7.1 s in all. Both formulas
    // agree where the length equals the reach.
    float reach = kCruise * kCruise / (2 * kAcceleration);
    if (length <= reach) return std::sqrt(2 * length / kAcceleration);
    return kCruise / kAcceleration + (length - reach) / kCruise;
}

class Generator {
  public:
    Generator(const GeneratorSettings& settings, uint32_t seed, const Entities& entities)
        : _s(settings),
          _tier(
              std::clamp(settings.tier, GeneratorSettings::MIN_TIER, GeneratorSettings::MAX_TIER)),
          _design(settings.design),
          _mended(settings.design || settings.mendedPieces),
          _rng(seed),
          _paint(CourseModel::WIDTH, CourseModel::HEIGHT, entities),
          _danger(CourseModel::WIDTH, CourseModel::HEIGHT) {}

    // Empty when the course came out as promised, else why not.
    std::string Build() { return _s.fight ? BuildFight() : BuildPlain(); }

    GeneratedCourse Result() {
        GeneratedCourse out;
        out.course = _paint.Take(_s.fight, 0);
        out.measure = _measure;
        for (const Sample& s : _route) out.route.emplace_back(s.x, s.y);
        return out;
    }

  private:
    float MinRadius() const { return 16.0f - 0.7f * static_cast<float>(_tier - 1); }
    float Amplitude() const {
        if (_design && _design->shape == DesignShape::ARENA) return 0.15f;
        return 0.35f + 0.05f * static_cast<float>(_tier);
    }
    float BaseHalf() const {
        if (_design && _design->width > 0) return _design->width;
        if (_design && _design->shape == DesignShape::ARENA) return 11.0f;
        return 7.0f - 0.33f * static_cast<float>(_tier - 1);
    }

    // --- Route ---

    // The pieces for this course: the tier's newest piece first, then others
    // from the budget, leaning toward the newer ones.
    std::vector<int> ChoosePieces(float budget, bool bands) {
        std::vector<int> out;
        std::vector<int> open, newest;
        for (const PieceInfo& info : kPieces) {
            if (info.tier > _tier || (bands && !info.inBands)) continue;
            open.push_back(static_cast<int>(info.piece));
        }
        // Tier 1 gets no pieces at all, since the earliest ones in the table are of tier 2.
        if (open.empty()) return out;
        int top = 0;
        for (int p : open) top = std::max(top, kPieces[p].tier);
        for (int p : open)
            if (kPieces[p].tier == top) newest.push_back(p);
        // Indexing like this relies on the integer Range leaving out its upper bound.
        int first = newest[static_cast<size_t>(_rng.Range(0, static_cast<int>(newest.size())))];
        out.push_back(first);
        // The first piece is taken whatever it costs, so the new piece of a tier appears in the
        // list even if it uses up the budget. The budget may go below zero here, and the loop is
        // then skipped.
        budget -= kPieces[first].cost;
        // A draw that is too dear is simply dropped and drawn again, so the guard is what ends the
        // loop when the remaining budget buys few of the open pieces.
        for (int guard = 0; guard < 40 && budget > 0.4f; ++guard) {
            // Newer pieces weigh more: a tier's course mostly practises what is new.
            float total = 0;
            for (int p : open) total += 1.0f + static_cast<float>(kPieces[p].tier);
            // A weighted draw: the pick is a point on a line made of the pieces' weights laid end
            // to end, and the walk below finds the weight it falls in. A tier 9 piece weighs 10
            // against 3 for a tier 2 one. The last piece is the default in case rounding leaves
            // the pick just above zero.
            float pick = _rng.Value() * total;
            int chosen = open.back();
            for (int p : open) {
                pick -= 1.0f + static_cast<float>(kPieces[p].tier);
                if (pick <= 0) {
                    chosen = p;
                    break;
                }
            }
            // A piece may overspend by up to half a point: with 0.5 left, a rock patch at 1.0
            // still fits and an ice bend at 1.5 does not.
            if (kPieces[chosen].cost > budget + 0.5f) continue;
            out.push_back(chosen);
            budget -= kPieces[chosen].cost;
        }
        return out;
    }

    // Lays calm connectors and piece slots from y0 to y1, adding waypoints.
    // A piece with a target row (not negative) starts there as near as the
    // one before it lets. Returns how many of the pieces found room.
    size_t LaySlots(std::vector<Vec>& points, float y0, float y1, std::vector<int> pieces,
                    float calmMin, float calmMax, float xMin, float xMax,
                    const std::vector<float>& targets = {}) {
        float y = y0, x = points.back().x;
        size_t next = 0;
        while (true) {
            float calm = _rng.Range(calmMin, calmMax);
            if (next < targets.size() && targets[next] >= 0)
                calm = std::max(targets[next] - y, calmMin * 0.5f);
            if (y + calm > y1) break;
            float nx = std::clamp(x + _rng.Range(-Amplitude(), Amplitude()) * calm, xMin, xMax);
            points.push_back({nx, y + calm});
            _slots.push_back({y, y + calm, -1, nx});
            y += calm;
            x = nx;
            if (next >= pieces.size()) continue;
            const PieceInfo& info = kPieces[pieces[next]];
            // A straight piece starts after a straight lead-in, where the car
            // has come out of the bend before it.
            float lead = info.straight ? 18.0f : 0.0f;
            if (y + lead + static_cast<float>(info.length) > y1) continue;
            if (info.straight) {
                points.push_back({x, y + lead});
                _slots.push_back({y, y + lead, -1, x});
                y += lead;
            }
            Slot slot{y, y + static_cast<float>(info.length), pieces[next], x};
            if (info.straight) {
                points.push_back({x, slot.y1});
            } else {
                float len = static_cast<float>(info.length);
                float bend = _rng.Range(-Amplitude(), Amplitude()) * len * 0.7f;
                x = std::clamp(x + bend, xMin, xMax);
                points.push_back({x, slot.y1});
            }
            _slots.push_back(slot);
            y = slot.y1;
            ++next;
        }
        return next;
    }

    // A straight piece whose stretch the route did not keep straight gives
    // its place to a piece that takes bends. A design keeps its pieces: false
    // when one of its straight pieces bends, so that the layout is laid again.
    bool KeepStraightSlots(bool bands) {
        std::vector<int> bendable;
        for (const PieceInfo& info : kPieces)
            if (info.tier <= _tier && !info.straight && (!bands || info.inBands))
                bendable.push_back(static_cast<int>(info.piece));
        for (Slot& slot : _slots) {
            if (slot.piece < 0 || !kPieces[slot.piece].straight) continue;
            for (const Sample& s : _route)
                if (s.y >= slot.y0 && s.y <= slot.y1 && std::fabs(s.heading - kUp) > 0.2f) {
                    if (_design) return false;
                    slot.piece = -1;
                    break;
                }
            if (slot.piece >= 0 || bendable.empty()) continue;
            int pick =
                bendable[static_cast<size_t>(_rng.Range(0, static_cast<int>(bendable.size())))];
            if (static_cast<float>(kPieces[pick].length) <= slot.y1 - slot.y0) slot.piece = pick;
        }
        return true;
    }

    // Replaces the half width of the whole route by a slow wave around BaseHalf, 0.4 to 1.2 cells
    // high. One full wave takes 2 pi * wave, about 113 to 188 cells. Widths set for special
    // places, such as a fight's seams, must be set after this.
    void WidenRoute() {
        float phase = _rng.Range(0.0f, 6.28f), wave = _rng.Range(18.0f, 30.0f);
        float swing = _rng.Range(0.4f, 1.2f);
        float s = 0;
        for (Sample& sample : _route) {
            sample.half = BaseHalf() + swing * std::sin(phase + s / wave);
            s += kStep;
        }
    }

    // Returns indices rather than copies, so that a piece can change the samples themselves. A
    // straight stretch of 14 rows gives about 28 of them.
    std::vector<size_t> SamplesIn(const Slot& slot) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < _route.size(); ++i)
            if (_route[i].y >= slot.y0 && _route[i].y < slot.y1) out.push_back(i);
        return out;
    }

    void PaintCorridor(const std::vector<Sample>& route) {
        for (const Sample& s : route) _paint.PaintDisc(s.x, s.y, s.half, Entities::NORMAL_GROUND);
    }

    // Distance from (x, y) to the nearest route sample.
    float RouteDistance(float x, float y) const {
        float best = 1e9f;
        for (const Sample& s : _route) best = std::min(best, std::hypot(s.x - x, s.y - y));
        return best;
    }

    // --- Objects ---

    bool PlaceDanger(int id, float cx, float cy) {
        // Places an object around a centre and marks its footprint in _danger, which Deadly reads.
        // Objects placed through the painter directly, such as keys, magnets and power-ups, do not
        // count against the clearance.
        int w = 0, h = 0;
        _paint.Footprint(id, w, h);
        // The anchor is the footprint's lowest column and row: an object 3 cells wide centred on
        // 40 gets lround(38.5) = 39 and covers 39 to 41.
        int ax = static_cast<int>(std::lround(cx - w / 2.0f));
        int ay = static_cast<int>(std::lround(cy - h / 2.0f));
        if (!_paint.Place(id, ax, ay)) return false;
        for (int i = ax; i < ax + w; ++i)
            for (int j = ay; j < ay + h; ++j) _danger(i, j) = 1;
        return true;
    }

    // A small island of ground under an object that stands off the route.
    void Island(float cx, float cy, float r, int id = Entities::ROCK_GROUND) {
        _paint.PaintDisc(cx, cy, r, id);
    }

    // An off-route spot beside route sample `i`, `offset` cells to one side.
    Vec Beside(const Sample& s, float offset, int side) const {
        // Side 1 is left of the heading and -1 right of it: going straight up at x = 40, an offset
        // of 10 on side 1 gives x = 30.
        float nx = -std::sin(s.heading) * static_cast<float>(side);
        float ny = std::cos(s.heading) * static_cast<float>(side);
        return {s.x + nx * offset, s.y + ny * offset};
    }

    // Measures against the whole route and not just the sample the spot was derived from, since a
    // bend can bring another part of the route closer. _yTop must be set before this is called.
    bool OffRoute(Vec p, float room) const {
        return p.x > 4 && p.x < CourseModel::WIDTH - 4 && p.y > 3 && p.y < _yTop - 3 &&
               RouteDistance(p.x, p.y) >= room;
    }

    // --- Pieces ---

    void PaintPiece(const Slot& slot) {
        std::vector<size_t> idx = SamplesIn(slot);
        if (idx.size() < 8) return;
        const Sample& mid = _route[idx[idx.size() / 2]];
        switch (static_cast<Piece>(slot.piece)) {
            case Piece::SLOW_STRIP:
                Strip(idx, 0.25f, 0.75f,
                      _tier >= 5 && _rng.Value() < 0.5f ? Entities::SLOW_II : Entities::SLOW_I);
                break;
            case Piece::ROCK_PATCH:
                Strip(idx, 0, 1, Entities::ROCK_GROUND);
                break;
            case Piece::ICE_BEND:
                Strip(idx, 0, 1, Entities::ICE_GROUND, 1);
                break;
            case Piece::SPEED_STRIP:
                Strip(idx, 0.25f, 0.75f,
                      (_tier >= 6 ? Entities::ACCELERATOR_II : Entities::ACCELERATOR_I) +
                          DirectionOf(mid.heading),
                      0, 3);
                break;
            case Piece::KEY_DOOR:
                KeyDoor(idx, {_route[idx[idx.size() / 6]].x, _route[idx[idx.size() / 6]].y});
                break;
            case Piece::ONEWAY_GATE:
                Gate(idx, Entities::ONEWAY, 2);
                break;
            case Piece::BOUNCE_GAP:
                Gap(idx, false);
                break;
            case Piece::BOOST_GAP:
                Gap(idx, true);
                break;
            case Piece::OIL_STRIP:
                Strip(idx, 0.33f, 0.67f, Entities::OIL);
                break;
            case Piece::ELECTRIC_STRIP:
                Strip(idx, 0.33f, 0.67f, Entities::ELECTRICITY);
                break;
            case Piece::MINE_FIELD:
                Mines(idx);
                break;
            case Piece::EPHEMERAL_BRIDGE:
                Bridge(idx);
                break;
            case Piece::MAGNET:
                Magnet(idx);
                break;
            case Piece::TURRET_ALLEY:
                Turrets(idx, Entities::BULLET_TURRET, 2 + _tier / 4);
                break;
            case Piece::CRUSHER_LANE:
                Crushers(idx);
                break;
            case Piece::LASER_GATE:
                Turrets(idx, Entities::LASER_TURRET, 1);
                break;
            case Piece::MISSILE_POST:
                Missile(idx);
                break;
            case Piece::FLIGHT_GAP:
                Flight(idx);
                break;
            case Piece::SEEKER_POST:
                Seeker(idx);
                break;
            case Piece::PLATFORM_CROSSING:
                // Laid last, once nothing else can paint ground beside the platform.
                _crossings.push_back(idx);
                break;
            case Piece::BLADE_GAUNTLET:
                Blades(idx);
                break;
            case Piece::STASIS_STOP:
                _paint.PlaceCentred(Entities::STASIS_POWER_UP, mid.x, mid.y);
                break;
            case Piece::KEY_LOOP:
                KeyLoop(idx);
                break;
            case Piece::FAST_FORK:
                FastFork(idx);
                break;
            case Piece::COUNT:
                break;
        }
    }

    // A surface over the corridor from one fraction of the stretch to another,
    // `grow` cells wider than the corridor, at most `cap` cells from the route (0: no cap).
    void Strip(const std::vector<size_t>& idx, float from, float to, int id, float grow = 0,
               float cap = 0) {
        // The fractions are cut down to whole samples: 0.33 to 0.67 of 40 samples paints around
        // samples 13 to 25. The discs reach a radius beyond both ends.
        size_t n = idx.size();
        for (size_t k = static_cast<size_t>(static_cast<float>(n) * from);
             k < static_cast<size_t>(static_cast<float>(n) * to); ++k) {
            const Sample& s = _route[idx[k]];
            float r = s.half + grow;
            _paint.PaintDisc(s.x, s.y, cap > 0 ? std::min(r, cap) : r, id);
        }
    }

    // The corridor narrowed to a gate of `width` cells with wall posts at its
    // sides, and the object across it.
    void Gate(const std::vector<size_t>& idx, int id, int rows) {
        const Sample& s = _route[idx[idx.size() / 2]];
        int w = 0, h = 0;
        _paint.Footprint(id, w, h);
        int ax = static_cast<int>(std::lround(s.x - w / 2.0f));
        int ay = static_cast<int>(std::lround(s.y));
        // Clears up to 8 cells of ground on both sides of the object, from one row below it to
        // `rows` above its anchor, so that the way on leads through it. The columns under the
        // object keep their ground.
        for (int y = ay - 1; y <= ay + rows; ++y)
            for (int x = ax - 8; x < ax + w + 8; ++x) {
                bool inside = x >= ax && x < ax + w;
                if (!inside) _paint.Erase(x, y, EntityLayer::GROUND);
                if (!inside && (x == ax - 1 || x == ax + w)) {
                    // Wall and ground lie on different layers: the post gets ground first, and
                    // Deadly looks for the wall on the layer above.
                    _paint.Paint(x, y, Entities::NORMAL_GROUND);
                    _paint.Paint(x, y, Entities::WALL);
                }
            }
        _paint.Place(id, ax, ay);
    }

    // A key at `keyAt` and its door across the stretch's last third.
    void KeyDoor(const std::vector<size_t>& idx, Vec keyAt) {
        static const int kKeys[] = {Entities::KEY_1, Entities::KEY_2, Entities::KEY_3};
        int colour = _tier < 6 ? 0 : _rng.Range(0, 3);
        int key = kKeys[colour], door = Entities::DOOR_1 + colour;
        if (_tier >= 9 && _rng.Value() < 0.3f) {
            key = Entities::KEY_MULTI;
            door = Entities::DOOR_MULTI;
        }
        std::vector<size_t> doorPart(idx.begin() + static_cast<long>(idx.size() * 2 / 3),
                                     idx.end());
        _paint.PlaceCentred(key, keyAt.x, keyAt.y);
        Gate(doorPart, door, 8);
    }

    // The door straight ahead and its key out on a loop to one side: the
    // straight way is the shorter one and the wrong one.
    void KeyLoop(const std::vector<size_t>& idx) {
        std::vector<size_t> loop(idx.begin(), idx.begin() + static_cast<long>(idx.size() * 3 / 5));
        int side = _rng.Value() < 0.5f ? -1 : 1;
        std::vector<Vec> path = Arm(loop, side, 2.8f);
        if (path.empty()) path = Arm(loop, -side, 2.8f);
        const Sample& k = _route[idx[idx.size() * 3 / 10]];
        KeyDoor(idx, path.empty() ? Vec{k.x, k.y} : path[path.size() / 2]);
    }

    // The road splits around an island and joins again: the way round is
    // longer but has accelerators, the road itself a slow stretch.
    void FastFork(const std::vector<size_t>& idx) {
        int side = _rng.Value() < 0.5f ? -1 : 1;
        std::vector<Vec> path = Arm(idx, side, 2.6f);
        if (path.empty()) path = Arm(idx, -side, 2.6f);
        if (path.empty()) return;
        for (size_t k = path.size() / 4; k + 1 < path.size() * 3 / 4; ++k) {
            float heading = std::atan2(path[k + 1].y - path[k].y, path[k + 1].x - path[k].x);
            _paint.PaintDisc(path[k].x, path[k].y, 1.6f,
                             Entities::ACCELERATOR_I + DirectionOf(heading));
        }
        Strip(idx, 0.3f, 0.7f, Entities::SLOW_I);
    }

    // Rotating blades on alternate sides of a widened road, each sweeping
    // the outer part of its side.
    void Blades(const std::vector<size_t>& idx) {
        constexpr float kSweep = 2.6f;  // half the blade's length and a cell's slack
        for (size_t i : idx) _route[i].half = std::max(_route[i].half, 6.5f);
        for (size_t i : idx)
            _paint.PaintDisc(_route[i].x, _route[i].y, _route[i].half, Entities::NORMAL_GROUND);
        int count = 3 + (_tier >= 8 ? 1 : 0);
        int side = _rng.Value() < 0.5f ? -1 : 1;
        for (int k = 0; k < count; ++k, side = -side) {
            const Sample& s = _route[idx[(idx.size() * static_cast<size_t>(2 * k + 1)) /
                                         static_cast<size_t>(2 * count)]];
            Vec p = Beside(s, 4.8f, side);
            if (RouteDistance(p.x, p.y) < kSweep + kMinClearance + 0.5f) continue;
            int id = (k % 2 == 0 ? Entities::ROTATING_BLADE_LEFT : Entities::ROTATING_BLADE_RIGHT) +
                     _rng.Range(0, 8);
            if (!_paint.PlaceCentred(id, p.x, p.y)) continue;
            for (int x = static_cast<int>(p.x - kSweep); x <= static_cast<int>(p.x + kSweep); ++x)
                for (int y = static_cast<int>(p.y - kSweep); y <= static_cast<int>(p.y + kSweep);
                     ++y)
                    if (_danger.Contains(x, y) &&
                        std::hypot(x + 0.5f - p.x, y + 0.5f - p.y) <= kSweep)
                        _danger(x, y) = 1;
        }
    }

    // A gap across the road with a patch of ground on a rail across it: the
    // platform rests on the route and comes back to it every 2 L / SPEED
    // seconds, L being the rail's reach to each side, chosen so that one of
    // its returns meets a car that kept cruising.
    void Crossings() {
        constexpr int kGap = 8, kClear = 16;
        constexpr float kPlatformSpeed = 1.8f;  // cells per second along the rail
        for (const std::vector<size_t>& idx : _crossings) {
            size_t at = idx[idx.size() * 2 / 5];
            const Sample& s = _route[at];
            int x0 = static_cast<int>(std::lround(s.x)), gy = static_cast<int>(s.y);
            float arrive = CruiseSeconds(static_cast<float>(at) * kStep);
            int reach = 6;
            float miss = 1e9f;
            for (int l = 5; l <= kClear - 5; ++l)
                for (int k = 1; k <= 12; ++k) {
                    float t = static_cast<float>(2 * k * l) / kPlatformSpeed;
                    if (std::fabs(t - arrive) < miss) {
                        miss = std::fabs(t - arrive);
                        reach = l;
                    }
                }
            for (int y = gy; y < gy + kGap; ++y)
                for (int x = x0 - kClear; x <= x0 + kClear; ++x) {
                    _paint.Erase(x, y, EntityLayer::GROUND);
                    _paint.Erase(x, y, EntityLayer::ABOVE);
                }
            // One void row at each end keeps the patch apart from the road,
            // or the whole road would ride the rail.
            _paint.PaintRect(x0 - 3, gy + 1, x0 + 2, gy + kGap - 2, Entities::NORMAL_GROUND);
            int row = gy + kGap / 2;
            for (int x = x0 - reach; x <= x0 + reach; ++x) _paint.PlaceRail(x, row);
            _paint.PlaceClamp(Entities::RAIL_CLAMP, x0, row);
            for (Sample& r : _route)
                if (r.y > static_cast<float>(gy) - 1.5f &&
                    r.y < static_cast<float>(gy + kGap) + 1.5f)
                    r.airborne = true;
        }
    }

    // A bounce pad and a gap of void the car jumps; with a boost first, a longer one.
    void Gap(const std::vector<size_t>& idx, bool boost) {
        size_t n = idx.size();
        // A boosted gap puts its pad later to leave room for the boost strip, which covers the
        // samples from a twelfth to a sixth of the stretch. On 44 straight rows the strip runs
        // from about 3.5 to 7 and the pad starts near 11.
        size_t pad = boost ? n / 4 : n / 6;
        const Sample& at = _route[idx[pad]];
        float y = at.y;
        if (boost)
            for (size_t k = n / 12; k < n / 6; ++k)
                _paint.PaintDisc(_route[idx[k]].x, _route[idx[k]].y, 2.5f, Entities::BOOST);
        for (int row = 0; row < 4; ++row)
            _paint.PaintRect(static_cast<int>(at.x - at.half), static_cast<int>(y) + row,
                             static_cast<int>(at.x + at.half), static_cast<int>(y) + row,
                             Entities::BOUNCE);
        // The void starts 6 rows above the pad's first row, of which the pad takes 4. The longest
        // plain gap ends near y + 15, short of the landing at y + 20; the longest boosted one near
        // y + 19, short of y + 30.
        float gapFrom = y + 6, gap = boost ? _rng.Range(9.0f, 13.0f) : _rng.Range(5.0f, 9.0f);
        for (int row = static_cast<int>(gapFrom); row < static_cast<int>(gapFrom + gap); ++row)
            for (int x = static_cast<int>(at.x - 12); x <= static_cast<int>(at.x + 12); ++x)
                _paint.Erase(x, row, EntityLayer::GROUND);
        // Afloat from the pad for about the bounce's 1.1 s.
        float land = y + (boost ? 30.0f : 20.0f);
        // Without this mark the clearance would be zero over the void and the whole layout would
        // be refused.
        for (Sample& s : _route)
            if (s.y > y && s.y < std::max(land, gapFrom + gap + 2)) s.airborne = true;
    }

    void Mines(const std::vector<size_t>& idx) {
        // The widening is written to the route itself, so the mines below are drawn from the new
        // width and the measure sees it too.
        for (size_t i : idx) _route[i].half += 3;
        for (size_t i : idx)
            _paint.PaintDisc(_route[i].x, _route[i].y, _route[i].half, Entities::NORMAL_GROUND);
        int want = 3 + _tier / 2;
        for (int tries = 0; tries < 60 && want > 0; ++tries) {
            const Sample& s =
                _route[idx[static_cast<size_t>(_rng.Range(0, static_cast<int>(idx.size())))]];
            Vec p = Beside(s, _rng.Range(3.5f, s.half - 1.0f), _rng.Value() < 0.5f ? -1 : 1);
            // Beside keeps the distance to one sample only; on a bend the same spot may be closer
            // to another. The number of mines is a goal, and fewer are laid if 60 tries do not
            // suffice.
            if (RouteDistance(p.x, p.y) < 3.5f) continue;
            if (PlaceDanger(Entities::MINE, p.x, p.y)) --want;
        }
    }

    void Bridge(const std::vector<size_t>& idx) {
        for (size_t i : idx)
            _paint.EraseDisc(_route[i].x, _route[i].y, _route[i].half + 0.5f, EntityLayer::GROUND);
        for (size_t k = 0; k < idx.size(); k += 2) Tiles(_route[idx[k]]);
        for (size_t i : idx) _route[i].half = std::min(_route[i].half, 2.8f);
        // The cut reaches half a road width past the stretch's ends, further
        // than the tiles: mended pieces carry the tiles on to the road, where
        // the shipped seeds' courses leave a hole that fails every layout with
        // a bridge (they keep it, and so the courses they always made).
        if (!_mended) return;
        for (size_t i = idx.front() >= 16 ? idx.front() - 16 : 0; i < idx.front(); ++i)
            Tiles(_route[i]);
        for (size_t i = idx.back() + 1; i < std::min(idx.back() + 16, _route.size()); ++i)
            Tiles(_route[i]);
    }

    // Ephemeral tiles in the holes within a narrow disc around a route sample.
    void Tiles(const Sample& s) {
        float r = std::min(s.half, 2.8f);
        for (int x = static_cast<int>(s.x - r); x <= static_cast<int>(s.x + r); ++x)
            for (int y = static_cast<int>(s.y - r); y <= static_cast<int>(s.y + r); ++y)
                if (std::hypot(x + 0.5f - s.x, y + 0.5f - s.y) <= r &&
                    _paint.TerrainAt(x, y, EntityLayer::GROUND) == 0 &&
                    !_paint.Covered(x, y, EntityLayer::GROUND))
                    _paint.Place(Entities::EPHEMERAL, x, y);
    }

    void Magnet(const std::vector<size_t>& idx) {
        const Sample& s = _route[idx[idx.size() / 2]];
        int side = _rng.Value() < 0.5f ? -1 : 1;
        Vec p = Beside(s, s.half + 6, side);
        int id = _rng.Value() < 0.5f ? Entities::PULL_MAGNET : Entities::PUSH_MAGNET;
        // The spot is half + 6 from its own sample, so asking for half + 4 allows the route to
        // come up to 2 cells closer elsewhere on a bend. Failing that, the stretch stays without a
        // magnet.
        if (!OffRoute(p, s.half + 4)) return;
        Island(p.x, p.y, 2.2f);
        _paint.PlaceCentred(id, p.x, p.y);
    }

    // Fixed turrets on islands beside the route, facing across it.
    void Turrets(const std::vector<size_t>& idx, int family, int count) {
        for (int k = 0; k < count; ++k) {
            // Picks the middles of `count` equal shares of the stretch: two turrets on 80 samples
            // stand at samples 20 and 60.
            const Sample& s = _route[idx[(idx.size() * static_cast<size_t>(2 * k + 1)) /
                                         static_cast<size_t>(2 * count)]];
            int side = (k + _rng.Range(0, 2)) % 2 == 0 ? -1 : 1;
            Vec p = Beside(s, s.half + 4.5f, side);
            if (!OffRoute(p, s.half + 3)) continue;
            // Facing the route: left of the route faces right, and the other way.
            int facing = DirectionOf(s.heading + (side > 0 ? -kPi / 2 : kPi / 2));
            Island(p.x, p.y, 2.2f);
            PlaceDanger(family + facing, p.x, p.y);
        }
    }

    void Crushers(const std::vector<size_t>& idx) {
        int count = 2 + (_tier >= 10 ? 1 : 0);
        for (int k = 0; k < count; ++k) {
            // Spaces the crushers between the ends of the stretch: two on 60 samples stand beside
            // samples 20 and 40, the first on the right and the next on the left.
            const Sample& s = _route[idx[(idx.size() * static_cast<size_t>(k + 1)) /
                                         static_cast<size_t>(count + 1)]];
            int side = k % 2 == 0 ? -1 : 1;
            Vec p = Beside(s, s.half + 6, side);
            if (!OffRoute(p, s.half + 4)) continue;
            // A crusher also launches when the car lines up with its column:
            // none may stand in a column the route runs along.
            bool column = false;
            for (const Sample& r : _route) column |= std::fabs(r.x - p.x) < 3 && r.y > p.y - 2;
            if (column) continue;
            Island(p.x, p.y, 2.6f);
            PlaceDanger(Entities::THWOMP, p.x, p.y);
        }
    }

    void Missile(const std::vector<size_t>& idx) {
        const Sample& s = _route[idx.back()];
        int side = _rng.Value() < 0.5f ? -1 : 1;
        Vec p = Beside(s, s.half + 8, side);
        if (!OffRoute(p, s.half + 5)) return;
        Island(p.x, p.y, 2.2f);
        // Offset 4 is straight down in DirectionOf's count, toward a car coming up the course.
        PlaceDanger(Entities::MISSILE_TURRET + 4, p.x, p.y);
        if (_tier >= 9) {
            const Sample& before = _route[idx[idx.size() / 3]];
            _paint.PlaceCentred(Entities::INVULNERABILITY_POWER_UP, before.x, before.y);
        }
    }

    void Flight(const std::vector<size_t>& idx) {
        const Sample& at = _route[idx[idx.size() / 8]];
        _paint.PlaceCentred(Entities::FLIGHT_POWER_UP, at.x, at.y);
        // The void begins 10 rows past the power-up and is 16 to 24 rows long. The route is marked
        // airborne 2 rows beyond both edges, because samples that close to the void would
        // otherwise fall under the minimum clearance.
        float from = at.y + 10, to = from + _rng.Range(16.0f, 24.0f);
        for (int row = static_cast<int>(from); row < static_cast<int>(to); ++row)
            for (int x = static_cast<int>(at.x - 12); x <= static_cast<int>(at.x + 12); ++x)
                _paint.Erase(x, row, EntityLayer::GROUND);
        for (Sample& s : _route)
            if (s.y > from - 2 && s.y < to + 2) s.airborne = true;
    }

    void Seeker(const std::vector<size_t>& idx) {
        const Sample& s = _route[idx[idx.size() / 2]];
        Vec p = Beside(s, s.half + 7, _rng.Value() < 0.5f ? -1 : 1);
        if (!OffRoute(p, s.half + 5)) return;
        Island(p.x, p.y, 2.2f);
        PlaceDanger(Entities::SEEKING_BULLET_TURRET, p.x, p.y);
    }

    // --- Decoys and scenery ---

    // Dead-end spurs off calm stretches: they look like ways on and lead nowhere.
    void Spurs(const std::vector<Slot>& calm, int count) {
        for (int k = 0; k < count && !calm.empty(); ++k) {
            const Slot& slot =
                calm[static_cast<size_t>(_rng.Range(0, static_cast<int>(calm.size())))];
            std::vector<size_t> idx = SamplesIn(slot);
            if (idx.empty()) continue;
            const Sample& s = _route[idx[idx.size() / 2]];
            int side = _rng.Value() < 0.5f ? -1 : 1;
            float angle = s.heading + static_cast<float>(side) * _rng.Range(0.6f, 1.0f);
            float length = _rng.Range(10.0f, 20.0f), r = std::max(2.0f, s.half * 0.55f);
            bool fits = true;
            for (float t = s.half; t < length; t += 1) {
                float x = s.x + std::cos(angle) * t, y = s.y + std::sin(angle) * t;
                fits &= x > 4 + r && x < CourseModel::WIDTH - 4 - r && y > 20 && y < _yTop - 12;
            }
            if (!fits) continue;
            for (float t = 0; t < length; t += 0.5f)
                _paint.PaintDisc(s.x + std::cos(angle) * t, s.y + std::sin(angle) * t, r,
                                 Entities::NORMAL_GROUND);
            // Mended pieces' keys all open doors: the spurs stay empty.
            if (_tier >= 4 && _rng.Value() < 0.4f && !_mended)
                _paint.PlaceCentred(Entities::KEY_1 + _rng.Range(0, 3),
                                    s.x + std::cos(angle) * (length - 2),
                                    s.y + std::sin(angle) * (length - 2));
        }
    }

    // A second way around an island on some calm stretches: it leaves the
    // route, runs beside it and comes back, so the course has more than one
    // corridor to win by.
    void Forks(const std::vector<Slot>& calm) {
        for (const Slot& slot : calm) {
            float chance = _design && _design->shape == DesignShape::FORKS ? 1.0f : 0.25f;
            if (_rng.Value() > chance || slot.y1 - slot.y0 < 22) continue;
            std::vector<size_t> idx = SamplesIn(slot);
            if (idx.size() < 24) continue;
            int side = _rng.Value() < 0.5f ? -1 : 1;
            float reach = _rng.Range(2.2f, 3.0f);
            Arm(idx, side, reach);
        }
    }

    // A second way beside the route's samples `idx`, bowing out `reach`
    // half widths to one side and back: its points, or none when it would
    // leave the course.
    std::vector<Vec> Arm(const std::vector<size_t>& idx, int side, float reach) {
        std::vector<Vec> path;
        bool fits = true;
        for (size_t k = 0; k < idx.size(); ++k) {
            const Sample& s = _route[idx[k]];
            float t = static_cast<float>(k) / static_cast<float>(idx.size() - 1);
            float taper = std::sin(kPi * t);
            Vec p = Beside(s, taper * s.half * reach, side);
            float r = std::max(2.0f, s.half * 0.6f);
            fits &= p.x > 3 + r && p.x < CourseModel::WIDTH - 3 - r;
            if (taper > 0.15f) path.push_back(p);
        }
        if (!fits) return {};
        float r = std::max(2.0f, BaseHalf() * 0.6f);
        for (Vec p : path) _paint.PaintDisc(p.x, p.y, r, Entities::NORMAL_GROUND);
        return path;
    }

    // Islands of scenery away from the route.
    void Scenery(int count) {
        static const int kKinds[] = {Entities::NORMAL_GROUND, Entities::ROCK_GROUND,
                                     Entities::ICE_GROUND};
        for (int k = 0, tries = 0; k < count && tries < 200; ++tries) {
            float r = _rng.Range(1.5f, 4.0f);
            Vec p{_rng.Range(6.0f, CourseModel::WIDTH - 6.0f), _rng.Range(12.0f, _yTop - 10)};
            // The room grows with the island's radius, leaving about 5 cells between its edge and
            // a corridor as wide as the route's first sample.
            if (!OffRoute(p, r + _route.front().half + 5)) continue;
            // Ice joins the choice from tier 3, the tier at which the ice bend opens.
            int kind = kKinds[_rng.Range(0, _tier >= 3 ? 3 : 2)];
            Island(p.x, p.y, r, kind);
            if (_rng.Value() < 0.3f) Island(p.x, p.y, r * 0.5f, Entities::WALL);
            ++k;
        }
    }

    // Walls along the outside of some bends: they read as a rim and do what
    // the void does.
    void Rims(const std::vector<Slot>& calm) {
        for (const Slot& slot : calm) {
            if (_rng.Value() > 0.35f) continue;
            for (size_t i : SamplesIn(slot)) {
                const Sample& s = _route[i];
                for (int side : {-1, 1}) {
                    Vec p = Beside(s, s.half + 1.2f, side);
                    int x = static_cast<int>(std::floor(p.x)),
                        y = static_cast<int>(std::floor(p.y));
                    // Only void cells take a wall, so the mouths of spurs and forks stay open as
                    // long as these are painted earlier. The distance test keeps walls out of the
                    // corridor on the inner side of a bend.
                    if (_paint.TerrainAt(x, y, EntityLayer::GROUND) == 0 &&
                        RouteDistance(p.x, p.y) > s.half + 0.5f) {
                        _paint.Paint(x, y, Entities::ROCK_GROUND);
                        _paint.Paint(x, y, Entities::WALL);
                    }
                }
            }
        }
    }

    // --- Measures ---

    bool Deadly(int x, int y) const {
        // The test for the grid's edge comes first because _danger cannot be read outside it. At
        // the end, void is a cell with neither ground terrain nor an object covering it, so a
        // bridge cell counts as footing.
        if (!_paint.Layer(EntityLayer::GROUND).Contains(x, y)) return true;
        if (_danger(x, y)) return true;
        if (_paint.TerrainAt(x, y, EntityLayer::ABOVE) == Entities::WALL) return true;
        return _paint.TerrainAt(x, y, EntityLayer::GROUND) == 0 &&
               !_paint.Covered(x, y, EntityLayer::GROUND);
    }

    float Clearance(const std::vector<Sample>& route) const {
        // The search window is 8 cells each way, so 8 is also the largest clearance reported.
        // Distances run to the nearest edge of a cell: from x = 40.0 to cell 43 it is |43.5 - 40|
        // - 0.5 = 3. A sample inside a deadly cell gives 0.
        float best = 8;
        for (const Sample& s : route) {
            if (s.airborne) continue;
            int cx = static_cast<int>(std::floor(s.x)), cy = static_cast<int>(std::floor(s.y));
            for (int x = cx - 8; x <= cx + 8; ++x)
                for (int y = cy - 8; y <= cy + 8; ++y) {
                    if (!Deadly(x, y)) continue;
                    float dx = std::max(std::fabs(x + 0.5f - s.x) - 0.5f, 0.0f);
                    float dy = std::max(std::fabs(y + 0.5f - s.y) - 0.5f, 0.0f);
                    best = std::min(best, std::hypot(dx, dy));
                }
        }
        return best;
    }

    // Adds up what makes a course hard: pieces, narrowness, bends and tight spots. Pieces worth 4,
    // a mean half width of 7, 4 radians of turning and a clearance of 4 give 12.8 + 2 + 6 + 1.5 =
    // 22.3. `extra` is the boss's share in a fight, and the slots' own pieces are added to it.
    void Measure(const std::vector<Sample>& route, float extra) {
        float turning = 0, halfSum = 0;
        for (size_t i = 1; i < route.size(); ++i)
            turning += std::fabs(Wrap(route[i].heading - route[i - 1].heading));
        for (const Sample& s : route) halfSum += s.half;
        float meanHalf = route.empty() ? 7 : halfSum / static_cast<float>(route.size());
        float pieces = extra;
        for (const Slot& slot : _slots)
            if (slot.piece >= 0) {
                pieces += kPieces[slot.piece].cost;
                _measure.pieces.push_back(static_cast<Piece>(slot.piece));
            }
        _measure.routeLength = static_cast<float>(route.size()) * kStep;
        _measure.cruiseSeconds = CruiseSeconds(_measure.routeLength);
        _measure.minClearance = Clearance(route);
        float width = 14.0f / std::max(meanHalf, 2.0f);
        float bends = turning * 1.5f;
        float tight = 6.0f / std::max(_measure.minClearance, 1.0f);
        _measure.difficulty = std::min(100.0f, 3.2f * pieces + width + bends + tight);
    }

    // --- Designs ---

    // The design's pieces with their target rows, and the finish row that
    // leaves them room: the tier's own length or longer.
    float DesignTop(std::vector<int>& pieces, std::vector<float>& targets) {
        float need = 26 + 20 + 12;
        for (const DesignPiece& p : _design->pieces) {
            const PieceInfo& info = kPieces[static_cast<int>(p.piece)];
            need += static_cast<float>(info.length) + (info.straight ? 18.0f : 0.0f) + 14;
        }
        _yTop = std::min(std::max(_yTop, need), static_cast<float>(CourseModel::HEIGHT - 12));
        // A piece's `at` is its share of the room it can start in: before
        // the finish less what it and the pieces after it take.
        float from = 26, to = _yTop + 4 - 20, tail = 0;
        targets.assign(_design->pieces.size(), -1);
        for (size_t i = _design->pieces.size(); i-- > 0;) {
            const DesignPiece& p = _design->pieces[i];
            const PieceInfo& info = kPieces[static_cast<int>(p.piece)];
            tail += static_cast<float>(info.length) + (info.straight ? 18.0f : 0.0f) + 8;
            if (p.at >= 0) targets[i] = from + p.at * std::max(to - tail - from, 0.0f);
        }
        for (const DesignPiece& p : _design->pieces) pieces.push_back(static_cast<int>(p.piece));
        return _yTop;
    }

    std::vector<int> BandPieces(int band) const {
        std::vector<int> out;
        for (const DesignPiece& p : _design->pieces)
            if (p.band == band) out.push_back(static_cast<int>(p.piece));
        return out;
    }

    // --- Whole courses ---

    std::string BuildPlain() {
        _yTop = std::min(150.0f + 17.0f * static_cast<float>(_tier - 1) + _rng.Range(0.0f, 20.0f),
                         static_cast<float>(CourseModel::HEIGHT - 12));
        float finishCentre = _yTop + 4;
        // The start moves along its row as the editor lets it; the first course keeps the middle.
        int startX = _tier == 1 ? 36 : 36 + 4 * _rng.Range(-3, 4);
        float startCentre = static_cast<float>(startX + 4);
        std::vector<Vec> points{{startCentre, 9}, {startCentre, 26}};
        float budget = _tier == 1 ? 0.0f : 1.0f + 1.2f * static_cast<float>(_tier - 1);
        std::vector<int> pieces;
        std::vector<float> targets;
        if (_design) {
            finishCentre = DesignTop(pieces, targets) + 4;
        } else {
            pieces = ChoosePieces(budget, false);
        }
        float calmMax = _tier <= 2 ? 40.0f : 26.0f;
        size_t laid = LaySlots(points, 26, finishCentre - 20, pieces, 12, calmMax, 14, 66, targets);
        if (_design && laid < pieces.size()) return kNoRoom;
        float fx = std::clamp(points.back().x, 14.0f, 66.0f);
        points.push_back({fx, finishCentre - 12});
        points.push_back({fx, finishCentre});
        _route = Trace(points, MinRadius(), BaseHalf());
        if (_route.empty() || _route.back().y < finishCentre - 3)
            return "the route did not reach the finish";
        if (!KeepStraightSlots(false)) return "a straight piece's stretch bends";
        WidenRoute();
        _paint.Place(Entities::START, startX, 5);
        int finishX = std::clamp(static_cast<int>(std::lround(_route.back().x - 4)), 2,
                                 CourseModel::WIDTH - 10);
        _paint.Place(Entities::FINISH, finishX, static_cast<int>(std::lround(_yTop)));
        PaintCorridor(_route);
        std::vector<Slot> calm;
        for (const Slot& slot : _slots) {
            if (slot.piece >= 0)
                PaintPiece(slot);
            else
                calm.push_back(slot);
        }
        Spurs(calm, 1 + _rng.Range(0, 3));
        if (_tier >= 2) Forks(calm);
        Rims(calm);
        Scenery(3 + _rng.Range(0, 5));
        Crossings();
        Measure(_route, 0);
        if (_measure.minClearance < kMinClearance) return "the route passes too close to a hazard";
        return {};
    }

    // Rows of the fight course's seams: the first and last two rows of every
    // middle band, where any band meets any other.
    static std::vector<int> SeamRows() {
        std::vector<int> rows{Course::FIGHT_START_SIZE - 2, Course::FIGHT_START_SIZE - 1};
        // Bands are 60 rows high but start 58 rows apart, so neighbours share two rows. The first
        // covers 60 to 119 with seams at 60, 61, 118 and 119, the next 118 to 177. Shared rows
        // appear twice in the list, which does no harm as they are repainted alike.
        for (int yEnd = 120; yEnd < CourseModel::HEIGHT - Course::FIGHT_BOSS_SIZE; yEnd += 58)
            for (int r : {yEnd - 60, yEnd - 59, yEnd - 2, yEnd - 1}) rows.push_back(r);
        return rows;
    }

    std::string BuildFight() {
        constexpr float kSeamHalf = 7;
        _yTop = static_cast<float>(CourseModel::HEIGHT - Course::FIGHT_BOSS_SIZE);
        // The start band: the start, then straight on to the seam.
        std::vector<Vec> points{{40, 9}, {40, 20}};
        _slots.clear();
        LaySlots(points, 20, 50, {}, 10, 16, 30, 50);
        points.push_back({40, 50});
        points.push_back({40, 60});
        std::vector<Sample> route = Trace(points, MinRadius(), kSeamHalf);
        _paint.Place(Entities::START, 36, 5);
        float budget = 1.0f + 0.5f * static_cast<float>(_tier);
        for (int yEnd = 120, index = 1; yEnd < CourseModel::HEIGHT - Course::FIGHT_BOSS_SIZE;
             yEnd += 58, ++index) {
            float y0 = static_cast<float>(yEnd - 60);
            std::vector<Vec> band{{40, y0}, {40, y0 + 8}};
            std::vector<int> pieces = _design ? BandPieces(index) : ChoosePieces(budget, true);
            size_t laid = LaySlots(band, y0 + 8, y0 + 50, pieces, 6, 14, 18, 62);
            if (_design && laid < pieces.size()) return kNoRoom;
            band.push_back({40, y0 + 51});
            band.push_back({40, y0 + 60});
            std::vector<Sample> part = Trace(band, MinRadius(), BaseHalf());
            if (part.empty() || part.back().y < y0 + 57)
                return "a band's route did not reach its seam";
            route.insert(route.end(), part.begin(), part.end());
        }
        _route = route;
        if (!KeepStraightSlots(true)) return "a straight piece's stretch bends";
        WidenRoute();
        // The seams are wide and plain whatever the band's own width.
        for (Sample& s : _route)
            for (int r : SeamRows())
                if (std::fabs(s.y - static_cast<float>(r)) < 8) s.half = kSeamHalf;
        PaintCorridor(_route);
        std::vector<Slot> calm;
        for (const Slot& slot : _slots) {
            if (slot.piece >= 0)
                PaintPiece(slot);
            else
                calm.push_back(slot);
        }
        Forks(calm);
        for (int r : SeamRows()) {
            for (int x = 0; x < CourseModel::WIDTH; ++x) {
                _paint.Erase(x, r, EntityLayer::GROUND);
                _paint.Erase(x, r, EntityLayer::ABOVE);
            }
            _paint.PaintRect(40 - static_cast<int>(kSeamHalf), r,
                             40 + static_cast<int>(kSeamHalf) - 1, r, Entities::NORMAL_GROUND);
        }
        if (std::string missiles = FriendlyMissiles(); !missiles.empty()) return missiles;
        float boss = Boss();
        Measure(_route, boss);
        if (_measure.minClearance < kMinClearance) return "the route passes too close to a hazard";
        return {};
    }

    // Two friendly missiles on the route of every middle band, away from its seams.
    std::string FriendlyMissiles() {
        for (int yEnd = 120; yEnd < CourseModel::HEIGHT - Course::FIGHT_BOSS_SIZE; yEnd += 58) {
            int placed = 0;
            for (float at : {0.3f, 0.7f}) {
                // Aims at rows 18 and 42 of the band, then moves up 2 rows per try until a sample
                // is neither over a gap nor in a danger cell and the painter accepts the spot.
                float y = static_cast<float>(yEnd - 60) + at * 60;
                for (int tries = 0; tries < 12 && placed < 2; ++tries, y += 2) {
                    auto near = std::min_element(_route.begin(), _route.end(),
                                                 [&](const Sample& a, const Sample& b) {
                                                     return std::fabs(a.y - y) < std::fabs(b.y - y);
                                                 });
                    if (near->airborne ||
                        _danger(static_cast<int>(near->x), static_cast<int>(near->y)))
                        continue;
                    if (_paint.PlaceCentred(Entities::FRIENDLY_BULLET, near->x, near->y)) {
                        ++placed;
                        break;
                    }
                }
            }
            if (placed < 2) return "a band has no room for its friendly missiles";
        }
        return {};
    }

    // The boss band: a fortress of boss ground the friendly missiles strike,
    // with turrets that wake at the first hit. Returns its share of difficulty.
    float Boss() {
        int y0 = CourseModel::HEIGHT - Course::FIGHT_BOSS_SIZE;
        _paint.PaintRect(4, y0 + 18, CourseModel::WIDTH - 5, y0 + 30, Entities::BOSS_GROUND);
        int towers = 2 + _rng.Range(0, 3);
        for (int k = 0; k < towers; ++k) {
            // Towers stand in the middle of equal shares of the width, and the turrets below are
            // spread the same way with a wider margin.
            float x = 10 + (CourseModel::WIDTH - 20) * (static_cast<float>(k) + 0.5f) /
                               static_cast<float>(towers);
            _paint.PaintDisc(x, static_cast<float>(y0 + 34), _rng.Range(5.0f, 9.0f),
                             Entities::BOSS_GROUND);
        }
        _paint.PaintDisc(40, static_cast<float>(y0 + 40), 12, Entities::BOSS_GROUND);
        // Turrets that wake at the first hit: a handful, so that the fight is
        // about the missiles rather than about surviving the fortress.
        int turrets = 1 + _tier / 3;
        float share = 0;
        for (int k = 0; k < turrets; ++k) {
            float x = 12 + (CourseModel::WIDTH - 24) * (static_cast<float>(k) + 0.5f) /
                               static_cast<float>(turrets);
            int id = Entities::BULLET_TURRET + 4;
            if (_tier >= 9 && k == turrets / 2) id = Entities::MISSILE_TURRET + 4;
            if (_paint.PlaceCentred(id, x, static_cast<float>(y0 + 22))) share += 0.8f;
        }
        return share;
    }

    const GeneratorSettings& _s;
    int _tier;
    const CourseDesign* _design;
    bool _mended;
    Random _rng;
    CoursePainter _paint;
    Grid _danger;
    std::vector<Sample> _route;
    std::vector<Slot> _slots;
    std::vector<std::vector<size_t>> _crossings;
    // The row where the finish or the boss band begins. Both builders set it before anything reads
    // it.
    float _yTop = 0;
    CourseMeasure _measure;
};

}  // namespace

// A value outside the table is clamped rather than refused, so Piece::COUNT yields the last row.
const PieceInfo& InfoOf(Piece piece) {
    return kPieces[std::clamp(static_cast<int>(piece), 0, static_cast<int>(Piece::COUNT) - 1)];
}

// The two inputs have different multipliers, so swapping them gives another result. Unsigned
// arithmetic wraps by definition, which keeps the value the same on every platform. The added
// constant keeps two zero inputs from yielding zero.
uint32_t MixSeed(uint32_t seed, uint32_t item) {
    // splitmix32-style: every bit of both inputs reaches every bit of the result.
    uint32_t z = seed * 0x9E3779B9u + item * 0x85EBCA6Bu + 0x6A09E667u;
    z = (z ^ (z >> 16)) * 0x7FEB352Du;
    z = (z ^ (z >> 15)) * 0x846CA68Bu;
    return z ^ (z >> 16);
}

GeneratedCourse GenerateCourse(const GeneratorSettings& settings, const Entities& entities) {
    uint32_t base =
        MixSeed(MixSeed(settings.seed, static_cast<uint32_t>(settings.tier)),
                static_cast<uint32_t>(settings.attempt) * 2u + (settings.fight ? 1u : 0u));
    // A layout that breaks a promise is laid again from the next sub-seed, so
    // the result still depends on the settings alone.
    GeneratedCourse out;
    for (uint32_t round = 0; round < 64; ++round) {
        Generator generator(settings, MixSeed(base, round), entities);
        std::string error = generator.Build();
        out = generator.Result();
        if (!error.empty() || !CheckCourse(out.course, entities).empty()) continue;
        if (!settings.mendedPieces || CheckKeysHaveDoors(out.course).empty()) break;
    }
    int tier = std::clamp(settings.tier, GeneratorSettings::MIN_TIER, GeneratorSettings::MAX_TIER);
    out.course.duration = DurationFor(out.measure.cruiseSeconds, tier, settings.fight);
    return out;
}

DesignedCourse GenerateDesignedCourse(const CourseDesign& design, uint32_t seed,
                                      const Entities& entities) {
    GeneratorSettings settings;
    settings.seed = seed;
    settings.tier = design.tier;
    settings.fight = design.fight;
    settings.design = &design;
    uint32_t base = MixSeed(MixSeed(seed, static_cast<uint32_t>(design.tier)), 0xD5u);
    DesignedCourse out;
    for (uint32_t round = 0; round < 64; ++round) {
        Generator generator(settings, MixSeed(base, round), entities);
        out.error = generator.Build();
        out.made = generator.Result();
        if (out.error.empty()) out.error = CheckCourse(out.made.course, entities);
        if (out.error.empty()) out.error = CheckKeysHaveDoors(out.made.course);
        if (out.error.empty()) break;
    }
    out.made.course.duration =
        DurationFor(out.made.measure.cruiseSeconds, design.tier, design.fight);
    return out;
}

std::string CheckKeysHaveDoors(const CourseModel& course) {
    static const std::pair<int, const char*> kPairs[] = {{Entities::KEY_1, "yellow"},
                                                         {Entities::KEY_2, "blue"},
                                                         {Entities::KEY_3, "green"},
                                                         {Entities::KEY_MULTI, "rainbow"}};
    if (!course.aboveLayer || !course.aboveLayer->ids) return {};
    const Grid& above = *course.aboveLayer->ids;
    for (size_t k = 0; k < std::size(kPairs); ++k) {
        int key = kPairs[k].first, door = Entities::DOOR_1 + static_cast<int>(k);
        bool hasKey = false, hasDoor = false;
        for (int32_t id : above.cells()) {
            hasKey |= id == key;
            hasDoor |= id == door;
        }
        if (hasKey && !hasDoor) return std::string("a ") + kPairs[k].second + " key has no door";
    }
    return {};
}

int DurationFor(float seconds, int tier, bool fight) {
    if (fight || tier <= 2) return CourseModel::MAX_DURATION;
    // Room for mistakes shrinks as the player grows: double the time at tier 3,
    // a third more at the top.
    float margin = 2.0f - 0.67f * static_cast<float>(std::clamp(tier, 3, 10) - 3) / 7.0f;
    int limit = static_cast<int>(std::ceil(seconds * margin));
    // Longer limits are rounded up to a whole step, and an exact multiple stays as it is. The
    // clamp comes last, so the result keeps to the allowed range after rounding.
    if (limit >= CourseModel::MEDIUM_DURATION)
        limit = (limit + CourseModel::DURATION_STEP - 1) / CourseModel::DURATION_STEP *
                CourseModel::DURATION_STEP;
    return std::clamp(limit, CourseModel::MIN_DURATION, CourseModel::MAX_DURATION);
}

namespace {

// Returns an empty text when the section passes. `where` goes in front of the message, so that a
// fight's error names its band.
std::string CheckLayers(const CourseModel& section, const Entities& entities,
                        const std::string& where) {
    for (auto [layer, name] :
         {std::pair{&section.groundLayer, "ground"}, {&section.aboveLayer, "above"}}) {
        if (!*layer || !(*layer)->ids) continue;
        std::vector<LostObject> lost = FindLostObjects(*(*layer)->ids, entities, true);
        if (!lost.empty())
            return where + name + " layer loses " + DescribeLostObject(lost.front(), entities);
    }
    int clamps = 0;
    if (section.railClamp)
        for (int32_t id : section.railClamp->cells()) {
            const EntityInfo* e = entities.Get(id);
            clamps += e && e->Kind() == EntityKind::RAIL_CLAMP;
        }
    if (clamps > CourseLimits::MAX_CLAMPS) return where + "more clamps than the editor allows";
    return {};
}

}  // namespace

std::string CheckCourse(const CourseModel& course, const Entities& entities) {
    // Validation works on a copy because it may change the course it is given. Comparing the copy
    // with the original afterwards shows whether it had to alter anything.
    CourseModel copy = course;
    if (!copy.Validate(entities)) return std::string("invalid: ") + copy.InvalidReason();
    if (!(copy == course)) return "holds ids the catalog does not know";
    // The editor's caps, counted per family.
    std::vector<int> counts(Entities::SLOT_COUNT, 0);
    for (const auto* layer : {&course.groundLayer, &course.aboveLayer})
        for (int32_t id : (*layer)->ids->cells()) {
            // The cast gives null for a cell that holds no prefab, and such cells are skipped.
            // Both layers share one count per family, and the cap itself is still allowed.
            auto* p = dynamic_cast<const PrefabEntityInfo*>(entities.Get(id));
            if (p && p->max > 0 && ++counts[static_cast<size_t>(p->categoryId)] > p->max)
                return p->name + ": more than the editor's cap of " + std::to_string(p->max);
        }
    if (!course.isFight) return CheckLayers(course, entities, "");
    int h = course.Height();
    if (std::string e =
            CheckLayers(course.GetSection(0, Course::FIGHT_START_SIZE), entities, "start band: ");
        !e.empty())
        return e;
    if (std::string e =
            CheckLayers(course.GetSection(h - Course::FIGHT_BOSS_SIZE, h), entities, "boss band: ");
        !e.empty())
        return e;
    // Every band's two bottom rows must equal the start band's top rows and
    // every band's top rows, so that any order joins.
    const Grid& ground = *course.groundLayer->ids;
    const Grid& above = *course.aboveLayer->ids;
    auto rowsEqual = [&](int a, int b) {
        for (int x = 0; x < ground.Width(); ++x)
            if (ground(x, a) != ground(x, b) || above(x, a) != above(x, b)) return false;
        return true;
    };
    // Walks the middle bands with the same 58-row stride as BuildFight; the two must change
    // together. The missiles are summed over all bands for the test against the boss's strength at
    // the end.
    int missiles = 0, band = 0;
    for (int yEnd = 120; yEnd < h - Course::FIGHT_BOSS_SIZE; yEnd += 58, ++band) {
        std::string where = "band " + std::to_string(band + 1) + ": ";
        CourseModel section = course.GetSection(yEnd - 60, yEnd);
        if (std::string e = CheckLayers(section, entities, where); !e.empty()) return e;
        // Checks the lower and the upper row of both seams in turn: for the first band rows 60 and
        // 118, then 61 and 119, against the last two rows of the start band.
        for (int r = 0; r < 2; ++r)
            if (!rowsEqual(yEnd - 60 + r, Course::FIGHT_START_SIZE - 2 + r) ||
                !rowsEqual(yEnd - 2 + r, Course::FIGHT_START_SIZE - 2 + r))
                return where + "its seam rows differ from the start band's";
        int own = 0;
        for (int x = 0; x < ground.Width(); ++x)
            for (int y = yEnd - 60; y < yEnd; ++y) own += above(x, y) == Entities::FRIENDLY_BULLET;
        if (own == 0) return where + "no friendly missile";
        missiles += own;
    }
    // Each band comes four times: a shuffled track holds four of every band.
    if (band > 0 && 4 * missiles < 2 * Course::MAX_BOSS_HP)
        return "too few friendly missiles for the boss";
    return {};
}

}  // namespace dg
