/*
 * Builds, slices and checks courses held as four id grids. The ground layer's grid sets the size
 * of the course: GetSection clamps its rows to it, and InvalidReason compares the other three
 * grids with it. Validate runs that structural check first, and only then walks the raw cells, so
 * it can dereference every layer without testing again.
 */
#include "course/course_model.h"

#include <algorithm>
#include <utility>

#include "course/entities.h"

namespace dg {

CourseModel::CourseModel(Grid ground, Grid above, Grid rail, Grid clamp)
    : groundLayer(CourseLayerModel(std::move(ground))),
      aboveLayer(CourseLayerModel(std::move(above))),
      railLayer(std::move(rail)),
      railClamp(std::move(clamp)) {}

CourseModel::CourseModel(int width, int height)
    : CourseModel(Grid(width, height), Grid(width, height), Grid(width, height),
                  Grid(width, height)) {}

int CourseModel::Width() const {
    return groundLayer && groundLayer->ids ? groundLayer->ids->Width() : 0;
}

int CourseModel::Height() const {
    return groundLayer && groundLayer->ids ? groundLayer->ids->Height() : 0;
}

namespace {

// The target's size sets the loops, and a missing source leaves the target as it was built.
void CopyRows(const std::optional<Grid>& from, Grid& to, int yStart) {
    if (!from) return;
    for (int x = 0; x < to.Width(); ++x) {
        for (int y = 0; y < to.Height(); ++y) to(x, y) = from->Get(x, y + yStart);
    }
}

// Returns a reference, so the empty case needs a static object that outlives the call.
const std::optional<Grid>& LayerGrid(const std::optional<CourseLayerModel>& layer) {
    static const std::optional<Grid> kNone;
    return layer ? layer->ids : kNone;
}

}  // namespace

CourseModel CourseModel::GetSection(int yStart, int yEnd) const {
    yStart = std::clamp(yStart, 0, Height());
    // Uses the clamped yStart as its lower bound, so a reversed range gives no rows. With 360
    // rows, (350, 400) yields rows 350 to 359, and (50, 20) yields none.
    yEnd = std::clamp(yEnd, yStart, Height());
    CourseModel section(Width(), yEnd - yStart);
    // A missing ground layer also ends here, since its width counts as 0, even when other layers
    // hold cells.
    if (section.Width() == 0) return section;
    CopyRows(LayerGrid(groundLayer), *section.groundLayer->ids, yStart);
    CopyRows(LayerGrid(aboveLayer), *section.aboveLayer->ids, yStart);
    CopyRows(railLayer, *section.railLayer, yStart);
    CopyRows(railClamp, *section.railClamp, yStart);
    return section;
}

const char* CourseModel::InvalidReason() const {
    // The presence checks must stay ahead of the size checks, which dereference the same members.
    if (!groundLayer || !groundLayer->ids) return "the ground layer is missing";
    if (!aboveLayer || !aboveLayer->ids) return "the above layer is missing";
    if (!railLayer) return "the rail grid is missing";
    if (!railClamp) return "the rail clamp grid is missing";
    // A cached size that disagrees with the grid would make readers of the
    // layer index outside it.
    if (!groundLayer->CacheMatchesGrid()) return "the ground layer's cached size is wrong";
    if (!aboveLayer->CacheMatchesGrid()) return "the above layer's cached size is wrong";
    const Grid& ground = *groundLayer->ids;
    for (const Grid* grid : {&*aboveLayer->ids, &*railLayer, &*railClamp}) {
        if (grid->Width() != ground.Width() || grid->Height() != ground.Height()) {
            return "the grids differ in size";
        }
    }
    return "";
}

bool CourseModel::Validate(const Entities& entities) {
    // An empty reason means usable, so testing the first character is enough.
    if (*InvalidReason() != '\0') return false;
    for (Grid* grid : {&*groundLayer->ids, &*aboveLayer->ids, &*railLayer, &*railClamp}) {
        int32_t* cell = grid->data();
        for (size_t i = 0; i < grid->CellCount(); ++i) {
            // 0 marks an empty cell and is never looked up. An unknown id is blanked, but does not
            // make the course invalid.
            if (cell[i] != 0 && !entities.Exists(cell[i])) cell[i] = 0;
        }
    }
    return true;
}

CourseModel CourseModel::CreateEmpty() {
    // With the 80 by 360 default, the start lands at (36, 5) and the finish at (36, 120).
    CourseModel course(WIDTH, HEIGHT);
    (*course.groundLayer->ids)(WIDTH / 2 - 4, 5) = 1;           // start
    (*course.groundLayer->ids)(WIDTH / 2 - 4, HEIGHT / 3) = 2;  // finish
    course.duration = 45;
    return course;
}

}  // namespace dg
