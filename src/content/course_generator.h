#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "course/course_model.h"

namespace dg {

class Entities;
struct CourseDesign;

// The challenge pieces a generated course is built from, in the order the
// tiers bring them in. Each teaches one idea of the game's surfaces and objects.
enum class Piece : int {
    SLOW_STRIP,
    ROCK_PATCH,
    ICE_BEND,
    SPEED_STRIP,
    KEY_DOOR,
    ONEWAY_GATE,
    BOUNCE_GAP,
    BOOST_GAP,
    OIL_STRIP,
    ELECTRIC_STRIP,
    MINE_FIELD,
    EPHEMERAL_BRIDGE,
    MAGNET,
    TURRET_ALLEY,
    CRUSHER_LANE,
    LASER_GATE,
    MISSILE_POST,
    FLIGHT_GAP,
    SEEKER_POST,
    // Only hand-written designs bring these in: the tiers' choices never
    // include them, so the seeds of the shipped courses lay the same courses.
    PLATFORM_CROSSING,
    BLADE_GAUNTLET,
    STASIS_STOP,
    KEY_LOOP,
    FAST_FORK,
    COUNT
};

struct PieceInfo {
    Piece piece;
    const char* name;         // as reports and tables print it
    int tier;                 // the first tier that uses it
    float cost;               // its share of the difficulty budget
    int length;               // rows of route it takes
    bool straight;            // needs a straight stretch of route
    bool inBands;             // may sit in a fight course's middle band
    bool designOnly = false;  // never chosen from a tier's budget
};

const PieceInfo& InfoOf(Piece piece);

struct GeneratorSettings {
    static constexpr int MIN_TIER = 1;
    static constexpr int MAX_TIER = 10;

    uint32_t seed = 1;
    int tier = 1;
    bool fight = false;
    // Which try of this seed: a course that could not be proved is made
    // again from its next attempt.
    int attempt = 0;
    // A hand-written design to follow instead of the tier's choice of pieces
    // (its tier and fight flag win over the ones above); null for none.
    const CourseDesign* design = nullptr;
    // Keys only where a door needs them (no decoy keys) and ephemeral
    // bridges joined to the road at both ends, as designs always have them.
    // Off for the shipped campaign, whose seeds must keep making its courses.
    bool mendedPieces = false;
};

// What the generator measured on the course it made.
struct CourseMeasure {
    float difficulty = 0;     // on a scale of about 0 (a wide straight road) to 100
    float minClearance = 0;   // cells between the route and the nearest deadly cell
    float routeLength = 0;    // cells, start to finish (one pass of the bands for a fight)
    float cruiseSeconds = 0;  // the route's time at cruise speed, from a standing start
    std::vector<Piece> pieces;
};

struct GeneratedCourse {
    CourseModel course;
    CourseMeasure measure;
    // The solution route the course was laid around, start to finish (for a
    // fight course the start band and one pass of the middle bands), in
    // cells, every half cell: where an autopilot can start looking.
    std::vector<std::pair<float, float>> route;
};

// Makes a course route first: the solution route from start to finish with
// bends the car can take, then challenge pieces from the tier's difficulty
// budget, calm stretches between them, and decoys off the route. The same
// settings give the same course on every machine. Settings out of range are
// clamped (tier) or taken as they are.
GeneratedCourse GenerateCourse(const GeneratorSettings& settings, const Entities& entities);

struct DesignedCourse {
    GeneratedCourse made;
    std::string error;  // why no layout of the design kept its promises, or empty
};

// A course laid from a hand-written design and a seed: the design's pieces
// in its order and rough places, every key with its door.
DesignedCourse GenerateDesignedCourse(const CourseDesign& design, uint32_t seed,
                                      const Entities& entities);

// A key on the course whose door is nowhere on it, or empty when every key
// opens something.
std::string CheckKeysHaveDoors(const CourseModel& course);

// Why a course breaks what the generator promises (validates, keeps every
// object it stores when the game builds it, stays within the editor's caps,
// joins its fight bands in every order), or empty when it keeps it all.
std::string CheckCourse(const CourseModel& course, const Entities& entities);

// The time limit for a course whose winning run takes `seconds`: a margin that
// tightens as the tier rises, in the editor's steps; the lowest tiers and
// fight courses get no limit (MAX_DURATION).
int DurationFor(float seconds, int tier, bool fight);

// A seed for each item of a set, mixed from the set's seed and the item.
uint32_t MixSeed(uint32_t seed, uint32_t item);

}  // namespace dg
