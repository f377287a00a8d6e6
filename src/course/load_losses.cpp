/*
 * Turns what a stored course loses on loading into report lines. The ground layer comes first,
 * then the above layer: each grid is replayed by FindDroppedTerrain and FindLostObjects, terrain
 * is summed up in at most two lines, and each lost object gets its own. Rail clamps are only
 * counted against the course limit. With nothing lost the list is empty.
 */
#include "course/load_losses.h"

#include <utility>

#include "course/course_limits.h"
#include "course/course_model.h"
#include "course/entities.h"
#include "course/lost_objects.h"

namespace dg {

namespace {

std::string Cell(Point p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

std::string Cells(size_t n) {
    return std::to_string(n) + (n == 1 ? " terrain cell " : " terrain cells ");
}

// The bounds in the text restate the replay's painting margin as inclusive numbers, so the two
// must change together: 80 columns give 2 to 77.
void DescribeTerrain(const Grid& ids, const Entities& entities, const std::string& layer,
                     std::vector<std::string>& lines) {
    std::vector<DroppedTerrain> outside, fixed;
    // Both lists keep the stored order, so front() is the lowest column, then the lowest row.
    for (const DroppedTerrain& d : FindDroppedTerrain(ids, entities, true))
        (d.outside ? outside : fixed).push_back(d);
    // Counted, with the first place: a filled border is hundreds of cells.
    if (!outside.empty())
        lines.push_back(
            layer + ": " + Cells(outside.size()) + "outside the painting area (columns 2 to " +
            std::to_string(ids.Width() - 3) + ", rows 1 to " + std::to_string(ids.Height() - 2) +
            "), the first at " + Cell(outside.front().at));
    if (!fixed.empty())
        lines.push_back(layer + ": " + Cells(fixed.size()) +
                        "under a start or finish, the first at " + Cell(fixed.front().at));
}

}  // namespace

std::vector<std::string> DescribeLoadLosses(const CourseModel& course, const Entities& entities) {
    std::vector<std::string> lines;
    for (auto [layer, name] :
         {std::pair{&course.groundLayer, "ground"}, {&course.aboveLayer, "above"}}) {
        // A layer or its id grid may be absent and then adds no lines.
        if (!*layer || !(*layer)->ids) continue;
        const Grid& ids = *(*layer)->ids;
        DescribeTerrain(ids, entities, name, lines);
        for (const LostObject& lost : FindLostObjects(ids, entities, true))
            lines.push_back(std::string(name) + ": " + DescribeLostObject(lost, entities));
    }
    // A plain course is one section; a fight course's bands each keep their own.
    if (course.railClamp && !course.isFight) {
        int clamps = 0;
        for (int32_t id : course.railClamp->cells()) {
            // An id without an entry gives null and is not counted.
            const EntityInfo* e = entities.Get(id);
            clamps += e && e->Kind() == EntityKind::RAIL_CLAMP;
        }
        if (clamps > CourseLimits::MAX_CLAMPS)
            lines.push_back("clamps past the limit of " + std::to_string(CourseLimits::MAX_CLAMPS) +
                            ": " + std::to_string(clamps - CourseLimits::MAX_CLAMPS));
    }
    return lines;
}

}  // namespace dg
