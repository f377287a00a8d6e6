// Building a layer replays its stored cells in their stored order. A stored
// file can hold cells the editor never leaves (an object with other ids in its
// footprint); what that costs is reported, and the report agrees with the
// layer the game builds.
#include <gtest/gtest.h>

#include <algorithm>

#include "course/course_section.h"
#include "course/entities.h"
#include "course/lost_objects.h"
#include "platform/log.h"
#include "world_support.h"

namespace dg {
namespace {

using Cause = LostObject::Cause;

// One id to store at a column and row. Cells are written into a grid first, so their order in a
// case has no effect; the replay goes by the grid's own order.
struct Cell {
    int x, y, id;
};

class CourseLayerReplayTest : public testing::WorldFixture {};

// Each case is judged twice against the same list: by FindLostObjects, which reads the bare grid,
// and by the losses the built layer recorded itself. A change to how a layer places objects must
// reach the prediction too, or the two part here.
TEST_F(CourseLayerReplayTest, LostObjectsAreReportedOnceAndMatchTheBuiltLayer) {
    struct Case {
        const char* what;
        bool ground;  // which layer the cells go to
        std::vector<Cell> cells;
        // Compared by index, so the losses stand in the order they are reported. The last point is
        // the cell that cost the object its place: the first covering cell, (38, 98) and not (39,
        // 99) for two walls, or the object's own anchor when it was blocked or ran past the edge.
        std::vector<LostObject> lost;
    } cases[] = {
        {"a wall inside a door's footprint",
         false,
         {{36, 96, Entities::DOOR_1}, {38, 98, Entities::WALL}},
         {{Entities::DOOR_1, {36, 96}, Cause::COVERED, {38, 98}}}},
        {"walls over a door are one loss",
         false,
         {{36, 96, Entities::DOOR_1}, {38, 98, Entities::WALL}, {39, 99, Entities::WALL}},
         {{Entities::DOOR_1, {36, 96}, Cause::COVERED, {38, 98}}}},
        {"a later door over an earlier one",
         false,
         {{36, 96, Entities::DOOR_1}, {40, 100, Entities::DOOR_2}},
         {{Entities::DOOR_1, {36, 96}, Cause::COVERED, {40, 100}}}},
        {"an object over the start",
         true,
         {{36, 5, Entities::START}, {38, 6, Entities::MINE}},
         {{Entities::MINE, {38, 6}, Cause::BLOCKED, {38, 6}}}},
        {"a footprint past the layer's edge",
         false,
         {{75, 40, Entities::DOOR_1}},
         {{Entities::DOOR_1, {75, 40}, Cause::OUTSIDE, {75, 40}}}},
        {"objects side by side",
         false,
         {{10, 10, Entities::DOOR_1}, {18, 10, Entities::DOOR_2}, {26, 10, Entities::WALL}},
         {}},
    };
    for (const Case& c : cases) {
        CourseModel model(80, 360);
        Grid& grid = c.ground ? *model.groundLayer->ids : *model.aboveLayer->ids;
        for (const Cell& cell : c.cells) grid(cell.x, cell.y) = cell.id;
        // Opened before the build so that its warnings are caught. It is still open while
        // FindLostObjects runs, so a warning from the prediction would upset the count below.
        LogCapture log;
        CourseSection* s = CourseSection::Create(nullptr, model, false);
        const CourseLayer& layer = c.ground ? s->groundLayer() : s->aboveLayer();

        std::vector<LostObject> predicted = FindLostObjects(grid, *Entities::entities, true);
        ASSERT_EQ(predicted.size(), c.lost.size()) << c.what;
        ASSERT_EQ(layer.lostObjects().size(), c.lost.size()) << c.what;
        for (size_t i = 0; i < c.lost.size(); ++i) {
            for (const LostObject& got : {predicted[i], layer.lostObjects()[i]}) {
                EXPECT_EQ(got.id, c.lost[i].id) << c.what;
                EXPECT_EQ(got.anchor, c.lost[i].anchor) << c.what;
                EXPECT_EQ(got.cause, c.lost[i].cause) << c.what;
                EXPECT_EQ(got.by, c.lost[i].by) << c.what;
            }
            EXPECT_NE(layer.Get(c.lost[i].anchor.x, c.lost[i].anchor.y), c.lost[i].id) << c.what;
            EXPECT_TRUE(
                log.Contains(LogLevel::Warning, DescribeLostObject(c.lost[i], *Entities::entities)))
                << c.what;
        }
        // An exact count: a door under two walls may warn only once, and the case without losses
        // must stay silent.
        EXPECT_EQ(log.Count(LogLevel::Warning), static_cast<int>(c.lost.size())) << c.what;
        // Every stored object not reported lost stands in the built layer.
        size_t placed = 0;
        for (const Cell& cell : c.cells) {
            // Terrain is not part of the layer's object list, so walls are passed over: of the
            // last case's three cells only the two doors count.
            if (Entities::entities->Get(cell.id)->Kind() != EntityKind::PREFAB) continue;
            bool lost = std::any_of(c.lost.begin(), c.lost.end(), [&](const LostObject& e) {
                return e.anchor == Point{cell.x, cell.y};
            });
            if (lost) continue;
            ++placed;
            EXPECT_EQ(layer.Get(cell.x, cell.y), cell.id) << c.what;
        }
        // Catches what the cell checks cannot: an object reported lost that still sits in the
        // layer's list.
        EXPECT_EQ(layer.objects().size(), placed) << c.what;
        s->Dispose();
        Frame();
    }
}

// Terrain the layer never paints (outside its margin, or on a start or
// finish) is dropped; the prediction names exactly the cells the built layer
// lacks, and keeps every other one.
TEST_F(CourseLayerReplayTest, DroppedTerrainMatchesTheBuiltLayer) {
    struct Case {
        const char* what;
        void (*fill)(CourseModel&);
        int groundOutside, groundFixed;  // -1: some
        int aboveOutside;
    } cases[] = {
        {"walls in the margin and inside",
         [](CourseModel& m) {
             (*m.aboveLayer->ids)(0, 50) = Entities::WALL;
             (*m.aboveLayer->ids)(40, 50) = Entities::WALL;
         },
         0, 0, 1},
        {"ice on the start's footprint",
         [](CourseModel& m) { (*m.groundLayer->ids)(37, 6) = Entities::ICE_GROUND; }, 0, 1, 0},
        {"every cell filled",
         [](CourseModel& m) {
             Grid& ground = *m.groundLayer->ids;
             for (int x = 0; x < ground.Width(); ++x)
                 for (int y = 0; y < ground.Height(); ++y)
                     if (ground(x, y) == 0) ground(x, y) = Entities::ICE_GROUND;
             // The bounds are inclusive and take in all 80 * 360 = 28800 cells. Of these, 1440 +
             // 152 = 1592 lie in the margin and drop, which leaves 27208 walls.
             m.aboveLayer->ids->Fill(0, 0, 79, 359, Entities::WALL);
         },
         // Both borders (4 columns, 2 rows of the rest), and under the start
         // and finish on the ground.
         4 * 360 + 2 * 76, -1, 4 * 360 + 2 * 76},
    };
    for (const Case& c : cases) {
        CourseModel model = CourseModel::CreateEmpty();
        c.fill(model);
        LogCapture log;
        CourseSection* s = CourseSection::Create(nullptr, model, false);
        for (bool ground : {true, false}) {
            const Grid& stored = ground ? *model.groundLayer->ids : *model.aboveLayer->ids;
            const CourseLayer& layer = ground ? s->groundLayer() : s->aboveLayer();
            std::vector<DroppedTerrain> dropped =
                FindDroppedTerrain(stored, *Entities::entities, true);
            int outside = 0, fixed = 0;
            // Starts as a copy of the stored grid and loses each reported cell; whatever is still
            // nonzero is what the built layer must hold.
            Grid predicted = stored;
            for (const DroppedTerrain& d : dropped) {
                (d.outside ? outside : fixed) += 1;
                EXPECT_EQ(stored(d.at.x, d.at.y), d.id) << c.what;
                predicted(d.at.x, d.at.y) = 0;
            }
            EXPECT_EQ(outside, ground ? c.groundOutside : c.aboveOutside) << c.what << ground;
            if (!ground) {
                EXPECT_EQ(fixed, 0) << c.what;
            } else if (c.groundFixed >= 0) {
                EXPECT_EQ(fixed, c.groundFixed) << c.what;
            } else {
                EXPECT_GT(fixed, 0) << c.what;
            }
            // Terrain cells only: an object stands at its anchor either way.
            for (int x = 0; x < stored.Width(); ++x)
                for (int y = 0; y < stored.Height(); ++y) {
                    const EntityInfo* e = Entities::entities->Get(stored(x, y));
                    if (!e || e->Kind() != EntityKind::TERRAIN) continue;
                    // Comparing the two conditions with == fails both ways: on terrain missing
                    // without a report, and on terrain reported dropped that still stands. The
                    // wall at (0, 50) must be absent and the one at (40, 50) present. The assert
                    // stops at the first bad cell instead of printing thousands.
                    ASSERT_EQ(layer.Get(x, y) == stored(x, y), predicted(x, y) != 0)
                        << c.what << " at (" << x << ", " << y << ")";
                }
        }
        s->Dispose();
        Frame();
    }
}

}  // namespace
}  // namespace dg
