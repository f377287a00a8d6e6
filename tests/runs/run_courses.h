#pragma once
// Small hand-made courses for the run player and the autopilot.
#include "course/course_model.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "play/run_player.h"

namespace dg::testing {

// Columns 30 to 49 of ground from row 0 to `top`, the start at the bottom
// and the finish at row `finishY`.
inline CourseModel StraightRoad(int finishY = 100, int top = 140) {
    CourseModel c(CourseModel::WIDTH, CourseModel::HEIGHT);
    Grid& g = *c.groundLayer->ids;
    g.Fill(30, 0, 49, top, Entities::NORMAL_GROUND);
    g(36, 5) = Entities::START;
    g(36, finishY) = Entities::FINISH;
    c.duration = 45;
    return c;
}

}  // namespace dg::testing
