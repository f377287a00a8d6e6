#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "course/course_point.h"
#include "platform/math.h"

namespace dg {

class Course;
class CourseModel;
class CourseSection;
class Entities;

// A course read the way the car meets it, one entry per world cell: what
// the ground under a wheel does, and what stands on it. Built from a model
// (a plain course, or one band) or from a built course (a fight's bands in
// the order this run shuffled them).
class CourseGrid {
  public:
    enum Ground : uint8_t {
        VOID = 0,  // nothing under the wheel: the car falls
        ROAD,      // plain ground and everything that only changes speed
        ICE,
        ROCK,
        SLOW,
        BOUNCE,  // afloat for a while: a jump
        LOCK,    // oil or electricity: the controls are locked
        RAIL,    // no ground of its own, but a moving platform's passes here
        BOOST,   // a boost pad: a sudden push, up to beyond the top speed
    };
    enum Object : uint8_t {
        NONE = 0,
        WALL,  // kills under any wheel
        DOOR,  // needs a key (doorKey says which)
        KEY,   // picked up (keyKind says which)
        START,
        FINISH,
        HAZARD,   // turrets, mines, crushers, blades: best kept away from
        MISSILE,  // a friendly missile: touched, it flies up at the boss
        FLIGHT,   // the flight power-up
        GATE,     // a one-way gate (kind: the direction it lets a car through)
    };
    // Key and door kinds: bit 0..2 the three colours, bit 3 the rainbow one.
    static constexpr int KEY_KINDS = 4;
    static constexpr uint8_t RAINBOW = 3;

    CourseGrid() = default;
    CourseGrid(int width, int height);
    static CourseGrid FromModel(const CourseModel& model, const Entities& entities);
    // The course as built for this run: its sections at their places.
    static CourseGrid FromCourse(const Course& course, const Entities& entities);

    int width() const { return _width; }
    int height() const { return _height; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }
    Ground ground(int x, int y) const { return _ground[Index(x, y)]; }
    Object object(int x, int y) const { return _object[Index(x, y)]; }
    // The kind of a key or door cell (0..3), the direction of a gate (0..7).
    uint8_t kind(int x, int y) const { return _kind[Index(x, y)]; }
    // Magnets push and pull the car even while it floats, and their pushes add up.
    int magnets() const { return _magnets; }
    // Whether `id` is a magnet of the catalog.
    static bool IsMagnet(const Entities& entities, int id);

    // A moving platform at rest: its clamp's cell, the cells of its patch
    // (course cells), the rails it may run on (course cells) and whether it
    // turns. Its patch may come over any cell it sweeps: those count as RAIL.
    struct Platform {
        Point clamp;
        std::vector<Point> patch;
        std::vector<Point> rails;
        bool turns = false;
    };
    void AddPlatform(const Platform& platform);
    // Cells a second the fastest platform may add to a car riding it.
    float platformSpeed() const { return _platformSpeed; }

    // The start tile's centre (the car's place), and the finish tile's cells.
    bool hasStart() const { return _hasStart; }
    Vec2 start() const { return _start; }
    const std::vector<Point>& finishCells() const { return _finish; }
    const std::vector<Point>& missileCells() const { return _missiles; }

    // The car's wheels stand on something here (a wall counts: it kills).
    bool Solid(int x, int y) const {
        return Inside(x, y) && (ground(x, y) != VOID || object(x, y) == WALL);
    }

  private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x);
    }
    void Add(const CourseModel& model, const Entities& entities, int yOffset);
    void AddPlatformsOf(const CourseModel& model);
    // A section built for play, `y` rows up the course.
    void AddPlatformsOf(const CourseSection& section, int y);

    int _width = 0, _height = 0;
    std::vector<Ground> _ground;
    std::vector<Object> _object;
    std::vector<uint8_t> _kind;
    bool _hasStart = false;
    int _magnets = 0;
    float _platformSpeed = 0;
    Vec2 _start;
    std::vector<Point> _finish, _missiles;
};

}  // namespace dg
