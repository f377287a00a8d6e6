#pragma once
// The dense course the benchmarks share.
#include "course/course_model.h"
#include "course/entities.h"

namespace dg {

// Ground of every kind in patches, walls, a capped load of objects on the
// above layer, and eight rails, each carrying a small island on its clamp
// through a gap in the ground (a clamp carries all the ground it touches).
inline CourseModel DenseCourse() {
    CourseModel m(80, 360);
    const int kinds[] = {3, 4, 5, 6, 14, 22, 23, 24, 32, 33, 34};
    auto& g = *m.groundLayer->ids;
    for (int x = 2; x < 78; ++x)
        for (int y = 1; y < 359; ++y) g(x, y) = kinds[((x / 6) + (y / 11)) % 11];
    auto& a = *m.aboveLayer->ids;
    for (int y = 30; y < 350; y += 30)
        for (int x = 2; x < 30; ++x) a(x, y) = Entities::WALL;
    const int objects[] = {Entities::BULLET_TURRET, Entities::MISSILE_TURRET, Entities::MINE,
                           Entities::KEY_1, Entities::PULL_MAGNET};
    int n = 0;
    for (int y = 10; y < 350; y += 7)
        for (int x = 40; x < 76; x += 6) a(x, y) = objects[n++ % 5];
    for (int k = 0; k < 8; ++k) {
        const int y = 20 + k * 42, clampX = 10 + k * 3;
        for (int x = 3; x < 37; ++x)
            for (int dy = -3; dy <= 3; ++dy) g(x, y + dy) = 0;
        for (int x = 5; x < 35; ++x) (*m.railLayer)(x, y) = Entities::RAIL_SEGMENT;
        (*m.railClamp)(clampX, y) = Entities::RAIL_CLAMP;
        for (int x = clampX - 1; x <= clampX + 1; ++x)
            for (int dy = -1; dy <= 1; ++dy) g(x, y + dy) = Entities::NORMAL_GROUND;
    }
    g(36, 5) = Entities::START;
    g(36, 300) = Entities::FINISH;
    m.duration = 60;
    return m;
}

}  // namespace dg
