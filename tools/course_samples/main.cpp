// Writes sample courses that exercise every look of the course world:
//   driftgrid-course-samples OUT_DIR
// gives OUT_DIR/busy.bin (a plain course) and OUT_DIR/fight.bin (a fight
// course), both as course stream bytes for `driftgrid --view`.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "course/course_model.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "platform/checked_file.h"
#include "platform/command_options.h"

namespace {

using dg::CourseModel;
using dg::Entities;
using dg::Grid;

// Paintable cells only: columns 2 to width - 3, rows 1 to height - 2.
void Put(Grid& g, int x, int y, int id) {
    if (x >= 2 && x < g.Width() - 2 && y >= 1 && y < g.Height() - 1) g(x, y) = id;
}

void Rect(Grid& g, int x0, int y0, int w, int h, int id) {
    for (int x = x0; x < x0 + w; ++x)
        for (int y = y0; y < y0 + h; ++y) Put(g, x, y, id);
}

void Disc(Grid& g, int cx, int cy, float r, int id) {
    for (int x = cx - int(r) - 1; x <= cx + int(r) + 1; ++x)
        for (int y = cy - int(r) - 1; y <= cy + int(r) + 1; ++y)
            if (std::hypot(float(x - cx), float(y - cy)) <= r) Put(g, x, y, id);
}

// The shapes that show every corner: a single cell, a capsule, an L with an
// inner corner, a staircase of diagonal steps, a disc and a ring.
void Shapes(Grid& g, int x, int y, int id) {
    Put(g, x, y, id);
    Rect(g, x + 3, y, 3, 1, id);
    Rect(g, x, y + 3, 4, 1, id);
    Rect(g, x, y + 4, 1, 3, id);
    for (int k = 0; k < 5; ++k) Rect(g, x + 7 + k, y + 2 + k, 2, 1, id);
    Disc(g, x + 16, y + 4, 3.2f, id);
    for (int a = 0; a < 8; ++a) Rect(g, x + 22 + (a % 3 == 0 ? 0 : a < 4 ? 1 : 2), y, 1, 1, id);
    Rect(g, x + 22, y + 2, 5, 5, id);
    Rect(g, x + 23, y + 3, 3, 3, 0);
}

CourseModel Busy(int height, bool fight) {
    CourseModel m(CourseModel::WIDTH, height);
    m.isFight = fight;
    m.duration = CourseModel::MAX_DURATION;
    Grid& g = *m.groundLayer->ids;
    Grid& a = *m.aboveLayer->ids;
    Grid& rails = *m.railLayer;
    Grid& clamps = *m.railClamp;

    // A road of plain ground up the middle, so every band touches others.
    Rect(g, 30, 1, 20, height - 2, Entities::NORMAL_GROUND);

    // Undirected kinds, one band each, with their corner shapes on both sides.
    const int kinds[] = {Entities::NORMAL_GROUND, Entities::ICE_GROUND,  Entities::ROCK_GROUND,
                         Entities::SLOW_I,        Entities::SLOW_II,     Entities::BOUNCE,
                         Entities::OIL,           Entities::ELECTRICITY, Entities::BOSS_GROUND};
    int y = 12;
    for (int id : kinds) {
        Shapes(g, 3, y, id);
        Rect(g, 32, y, 16, 8, id);
        Shapes(g, 50, y, id);
        y += 12;
    }
    // Directed kinds in all eight directions: arrows must point their way.
    for (int base : {Entities::ACCELERATOR_I, Entities::ACCELERATOR_II, Entities::BOOST}) {
        for (int d = 0; d < 8; ++d) Rect(g, 3 + d * 9, y, 7, 7, base + d);
        y += 10;
    }
    // Kinds next to each other: the rims and rounds where they meet.
    for (int k = 0; k < 9; ++k) Rect(g, 3 + k * 8, y, 8, 10, kinds[k]);
    Disc(g, 40, y + 5, 4.0f, Entities::OIL);
    y += 14;

    // Walls on the above layer: a run, an L, a ring and single posts.
    Rect(a, 4, y, 20, 1, Entities::WALL);
    Rect(a, 4, y, 1, 10, Entities::WALL);
    Rect(a, 30, y, 10, 10, Entities::WALL);
    Rect(a, 31, y + 1, 8, 8, 0);
    for (int k = 0; k < 5; ++k) Put(a, 50 + k * 4, y + 4, Entities::WALL);
    Rect(a, 50, y + 8, 6, 2, Entities::WALL);
    Rect(g, 3, y - 1, 74, 12, Entities::NORMAL_GROUND);
    y += 14;

    // Platforms: ground patches on rails with a clamp each; one straight, one
    // loop, one with a wall on it.
    auto Platform = [&](int px, int py, int clampId) {
        Rect(g, px - 2, py - 2, 5, 5, Entities::ICE_GROUND);
        clamps(px, py) = clampId;
    };
    for (int x = 5; x < 75; ++x) rails(x, y + 3) = Entities::RAIL_SEGMENT;
    Platform(10, y + 3, Entities::RAIL_CLAMP);
    for (int x = 10; x < 40; ++x) rails(x, y + 12) = rails(x, y + 24) = Entities::RAIL_SEGMENT;
    for (int yy = y + 12; yy <= y + 24; ++yy)
        rails(10, yy) = rails(39, yy) = Entities::RAIL_SEGMENT;
    Platform(20, y + 12, Entities::RAIL_CLAMP_LEFT);
    for (int x = 48; x < 70; ++x) rails(x, y + 18) = Entities::RAIL_SEGMENT;
    Rect(g, 52, y + 16, 6, 5, Entities::ROCK_GROUND);
    Rect(a, 52, y + 20, 6, 1, Entities::WALL);
    clamps(55, y + 18) = Entities::RAIL_CLAMP_RIGHT;
    y += 30;

    // A few objects with their footprints (their looks come from elsewhere).
    Rect(g, 3, y, 74, 20, Entities::NORMAL_GROUND);
    a(10, y + 5) = Entities::DOOR_1;
    a(22, y + 5) = Entities::KEY_1;
    a(30, y + 5) = Entities::BULLET_TURRET;
    a(40, y + 5) = Entities::ONEWAY;
    a(55, y + 5) = Entities::MINE;

    // Start and finish over the middle road, on cells of their own as the
    // editor leaves them (8 x 8 footprints).
    const int finishY = std::min(height - 12, y + 30);
    Rect(g, 36, 3, 8, 8, 0);
    Rect(g, 36, finishY, 8, 8, 0);
    g(36, 3) = Entities::START;
    g(36, finishY) = Entities::FINISH;
    return m;
}

bool Write(const std::string& path, const CourseModel& m) {
    std::vector<uint8_t> bytes = dg::WriteCourseStream(m);
    std::string error;
    if (dg::WriteWholeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                           error))
        return true;
    std::fprintf(stderr, "driftgrid-course-samples: %s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    dg::CommandOptions options("driftgrid-course-samples",
                               "usage: driftgrid-course-samples OUT_DIR\n\n"
                               "Writes OUT_DIR/busy.bin (every terrain kind, walls, rails, "
                               "platforms,\nobjects) and OUT_DIR/fight.bin (the same as a fight "
                               "course), as course\nstream bytes for 'driftgrid --view'.\n");
    if (int code = options.Parse(argc, argv, 1, &words); code != dg::CommandOptions::kContinue)
        return code;
    if (words.size() != 1) return options.Fail("expected one output folder");
    const std::string& dir = words[0];
    bool ok = Write(dir + "/busy.bin", Busy(CourseModel::HEIGHT, false)) &&
              Write(dir + "/fight.bin", Busy(CourseModel::HEIGHT, true));
    return ok ? 0 : 4;
}
