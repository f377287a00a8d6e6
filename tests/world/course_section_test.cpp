/*
 * These tests fill the id grids of a course model, build a CourseSection from it, and check what
 * lands in the section and what in its platforms. Grid cells must be written before the section is
 * created, since creation is where the model is read. Rail activation is a second step that turns
 * clamps into platforms and moves the cells around them out of the section. The tests with moving
 * platforms then activate them and advance game time, sampling targets and rotation. The last
 * tests work on the finish through its arrow controls.
 */
#include "course/course_section.h"

#include <gtest/gtest.h>

#include <set>

#include "course/entities.h"
#include "course/moving_platform.h"
#include "course/position_control.h"
#include "course/round_terrain.h"
#include "platform/log.h"
#include "world_support.h"

namespace dg {
namespace {

using testing::Fill;

// gtest makes a new fixture for each test, so the model starts fresh there. A test that loops over
// cases has to assign a new model itself, or the cells of one case would leak into the next.
class CourseSectionTest : public testing::WorldFixture {
  protected:
    CourseModel model{80, 360};
    // The accessors go through the model on each call, so they follow along when a test assigns a
    // new model. A reference kept across such an assignment would not.
    Grid& ground() { return *model.groundLayer->ids; }
    Grid& above() { return *model.aboveLayer->ids; }
    Grid& rails() { return *model.railLayer; }
    Grid& clamps() { return *model.railClamp; }
    CourseSection* Build() {
        // Tests that need to see the section before its platforms exist call Create themselves and
        // activate the rail later.
        CourseSection* s = CourseSection::Create(nullptr, model, false);
        s->ActivateRail();
        return s;
    }
};

TEST_F(CourseSectionTest, PlatformCarriesGroundWallAndClamp) {
    // Fill includes both corners: 30 to 39 by 50 to 53 is 10 x 4, the 40 ground cells counted
    // below. The wall covers only the top row, 10 cells.
    Fill(ground(), 30, 50, 39, 53, Entities::NORMAL_GROUND);
    Fill(above(), 30, 53, 39, 53, Entities::WALL);
    clamps()(34, 51) = Entities::RAIL_CLAMP;
    CourseSection* s = Build();
    ASSERT_EQ(s->platforms().size(), 1u);
    Platform* p = s->platforms()[0];
    // Zero here together with the full counts on the platform shows that the cells were moved, not
    // copied.
    EXPECT_EQ(s->CountEntity(Entities::NORMAL_GROUND, Entities::NORMAL_GROUND), 0);
    EXPECT_EQ(s->CountEntity(Entities::WALL, Entities::WALL), 0);
    // The bounds of CountEntity are inclusive, and 124 to 126 takes in the plain, left and right
    // clamp ids.
    EXPECT_EQ(s->CountEntity(124, 126), 0);
    EXPECT_EQ(p->groundLayer()->width(), 20);
    EXPECT_EQ(p->groundLayer()->height(), 20);
    EXPECT_EQ(p->groundLayer()->CountEntity(3, 3), 40);
    EXPECT_EQ(p->aboveLayer()->CountEntity(36, 36), 10);
    // Widened by one cell: the ring's lower-left corner (29, 49) is platform cell (1, 1).
    EXPECT_EQ(p->groundLayer()->Get(2, 2), Entities::NORMAL_GROUND);
    EXPECT_EQ(p->groundLayer()->Get(1, 1), 0);
    // At rest platform cell (u, v) lies over course cell (28 + u, 48 + v).
    Vec2 world = p->groundLayer()->layerNode()->TransformPoint({2.5f, 2.5f});
    // (2.5, 2.5) is the centre of platform cell (2, 2), so it must land on the centre of course
    // cell (30, 50): 28 + 2.5 = 30.5 and 48 + 2.5 = 50.5.
    EXPECT_NEAR(world.x, 30.5f, 1e-4f);
    EXPECT_NEAR(world.y, 50.5f, 1e-4f);
    EXPECT_NE(p->node().FindChild("Rail clamp"), nullptr);  // the clamp rides along
}

// Each side of the patch gains two cells for the ring and two for the widening, then goes up to a
// grid size of 20 or 40. A side of 10 becomes 14 and gets 20, 15 becomes 19 and still gets 20, but
// 16 becomes exactly 20 and already gets 40.
TEST_F(CourseSectionTest, PlatformGridSizes) {
    struct Case {
        int patchWidth, patchHeight, gridWidth, gridHeight;
        // 16 x 16 with its ring spans 18 cells: widened by one on each side it needs 40.
    } cases[] = {{10, 4, 20, 20}, {20, 2, 40, 20}, {15, 15, 20, 20}, {16, 16, 40, 40}};
    for (const Case& c : cases) {
        model = CourseModel(80, 360);
        Fill(ground(), 10, 50, 10 + c.patchWidth - 1, 50 + c.patchHeight - 1, 3);
        clamps()(10, 50) = Entities::RAIL_CLAMP;
        CourseSection* s = Build();
        ASSERT_EQ(s->platforms().size(), 1u);
        EXPECT_EQ(s->platforms()[0]->groundLayer()->width(), c.gridWidth) << c.patchWidth;
        EXPECT_EQ(s->platforms()[0]->groundLayer()->height(), c.gridHeight) << c.patchHeight;
        EXPECT_EQ(s->platforms()[0]->groundLayer()->CountEntity(3, 3),
                  c.patchWidth * c.patchHeight);
        // The cases share one scene, so the section is disposed and a frame passes before the next
        // one is built.
        s->Dispose();
        Frame();
    }
}

// An object anchored on the patch rides along whole, even where its footprint
// reaches past the flooded cells: the platform's grids make room for it.
TEST_F(CourseSectionTest, PlatformHoldsTheWholeFootprintOfWhatItCarries) {
    // In the last two cases the 15-cell side of the patch alone would fit a grid of 20, as 15 + 4
    // = 19. The door's anchor sits at platform column 44 - 28 = 16, or row 64 - 48 = 16, and its
    // eight cells from there push that side to 40.
    struct Case {
        const char* what;
        int right, top;        // the patch spans (30, 50) to (right, top)
        int anchorX, anchorY;  // of an 8 x 8 door
        int gridWidth, gridHeight;
    } cases[] = {
        {"inside the patch's grid", 33, 53, 33, 53, 20, 20},
        {"past the grid to the right", 44, 53, 44, 50, 40, 20},
        {"past the grid upward", 33, 64, 30, 64, 20, 40},
    };
    for (const Case& c : cases) {
        model = CourseModel(80, 360);
        Fill(ground(), 30, 50, c.right, c.top, Entities::NORMAL_GROUND);
        above()(c.anchorX, c.anchorY) = Entities::DOOR_1;
        clamps()(31, 51) = Entities::RAIL_CLAMP;
        CourseSection* s = Build();
        ASSERT_EQ(s->platforms().size(), 1u) << c.what;
        CourseLayer* a = s->platforms()[0]->aboveLayer();
        EXPECT_EQ(s->CountEntity(Entities::DOOR_1, Entities::DOOR_1), 0) << c.what;
        // The grid holds the door's id in one cell only, so an 8 x 8 door counts as 1. Its size is
        // kept in the MultiTile checked below.
        EXPECT_EQ(a->CountEntity(Entities::DOOR_1, Entities::DOOR_1), 1) << c.what;
        // Widened by one cell: course cell (29, 49) of the ring is platform cell (1, 1).
        const MultiTile* door = a->MultiTileAt(c.anchorX - 28, c.anchorY - 48);
        ASSERT_NE(door, nullptr) << c.what;
        EXPECT_EQ(door->width, 8) << c.what;
        EXPECT_EQ(a->width(), c.gridWidth) << c.what;
        EXPECT_EQ(a->height(), c.gridHeight) << c.what;
        s->Dispose();
        Frame();
    }
}

// Run start rebuilds only the terrain sections a platform's fill emptied: the
// rest of a full course keeps its meshes.
TEST_F(CourseSectionTest, PlatformsRegenerateOnlyTheSectionsTheyEmpty) {
    Fill(ground(), 2, 1, 77, 358, Entities::NORMAL_GROUND);
    // This clears a moat one cell wide around the island filled next. Without it the fill from the
    // clamp would run on into the rest of the ground and empty far more sections.
    Fill(ground(), 29, 49, 40, 54, 0);
    Fill(ground(), 30, 50, 39, 53, Entities::NORMAL_GROUND);
    clamps()(31, 51) = Entities::RAIL_CLAMP;
    CourseSection* s = CourseSection::Create(nullptr, model, false);
    RoundTerrain* t = s->groundLayer().terrain(Entities::NORMAL_GROUND);
    ASSERT_NE(t, nullptr);
    // The island lies in sections (1, 2) and (2, 2) of 20 x 20 cells.
    std::vector<int> before;
    // Build counts are taken between Create and ActivateRail, so the difference is what rail
    // activation alone caused. Before and after are matched by index, which relies on the terrain
    // keeping its sections in the same order.
    for (RoundTerrainSection* section : t->sections()) before.push_back(section->buildCount());
    s->ActivateRail();
    ASSERT_EQ(s->platforms().size(), 1u);
    std::vector<RoundTerrainSection*> after = t->sections();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // The section starting at column 40 is expected to rebuild as well: the island's last
        // column is 39, right at its border.
        bool emptied = after[i]->y() == 40 && (after[i]->x() == 20 || after[i]->x() == 40);
        EXPECT_EQ(after[i]->buildCount(), before[i] + (emptied ? 1 : 0))
            << "section at (" << after[i]->x() << ", " << after[i]->y() << ")";
    }
}

// A stored course may hold a clamp in every cell; a section builds the
// editor's eight, the first in stored order, and says it ignored the rest.
TEST_F(CourseSectionTest, ClampsPastTheEditorsLimitAreIgnored) {
    // The clamps take columns 10 to 21. The first eight end at column 17, so column 18 is the
    // first to be dropped, and 12 - 8 = 4 is the number in the warning.
    for (int k = 0; k < 12; ++k) clamps()(10 + k, 40) = Entities::RAIL_CLAMP;
    // The capture has to exist before Create, which is where the warning is logged.
    LogCapture log;
    CourseSection* s = CourseSection::Create(nullptr, model, false);
    EXPECT_EQ(s->CountEntity(124, 126), 8);
    EXPECT_EQ(s->ClampAt(17, 40), Entities::RAIL_CLAMP);
    EXPECT_EQ(s->ClampAt(18, 40), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "4 clamps past the limit of 8 are ignored"));
    s->ActivateRail();
    EXPECT_EQ(s->platforms().size(), 8u);
}

// Both clamps stand on the same connected ground, so they share a platform. Create still keeps
// both as clamps; they come together only when the rail is activated.
TEST_F(CourseSectionTest, TwoClampsOnOnePatchMakeOnePlatform) {
    Fill(ground(), 30, 50, 39, 53, 3);
    clamps()(31, 51) = Entities::RAIL_CLAMP;
    clamps()(38, 52) = Entities::RAIL_CLAMP_LEFT;
    CourseSection* s = CourseSection::Create(nullptr, model, false);
    EXPECT_EQ(s->CountEntity(124, 126), 2);
    s->ActivateRail();
    EXPECT_EQ(s->platforms().size(), 1u);
}

// Each grid accepts only its own kind of id: of three cells in the clamp grid one is a clamp, and
// of two in the rail grid one is a rail.
TEST_F(CourseSectionTest, IdsThatAreNotClampsOrRailsAreIgnored) {
    clamps()(10, 10) = Entities::RAIL_SEGMENT;
    clamps()(11, 10) = Entities::NORMAL_GROUND;
    clamps()(12, 10) = Entities::RAIL_CLAMP_RIGHT;
    rails()(10, 20) = Entities::RAIL_CLAMP;
    rails()(11, 20) = Entities::RAIL_SEGMENT;
    CourseSection* s = CourseSection::Create(nullptr, model, false);
    EXPECT_EQ(s->CountEntity(124, 126), 1);
    EXPECT_EQ(s->ClampAt(10, 10), 0);
    EXPECT_EQ(s->railLayer().railCount(), 1);
}

TEST_F(CourseSectionTest, PlatformWithoutRailOrGroundStays) {
    clamps()(20, 20) = Entities::RAIL_CLAMP;  // nothing around it
    CourseSection* s = Build();
    ASSERT_EQ(s->platforms().size(), 1u);
    Platform* p = s->platforms()[0];
    p->Activate();
    Run(2);
    // With no rail cell to move to, the platform keeps its own cell as its target even when
    // activated, and rests at the cell's centre, 20.5.
    EXPECT_EQ(p->targetX(), 20);
    EXPECT_EQ(p->node().localPosition, Vec3(20.5f, 20.5f, -0.002f));
}

using PlatformRunTest = CourseSectionTest;

TEST_F(PlatformRunTest, StraightRailReversesAtItsEnds) {
    for (int x = 20; x <= 24; ++x) rails()(x, 30) = Entities::RAIL_SEGMENT;
    ground()(20, 30) = 3;
    clamps()(20, 30) = Entities::RAIL_CLAMP;
    CourseSection* s = Build();
    Platform* p = s->platforms()[0];
    p->Activate();
    Frame();
    EXPECT_EQ(p->targetX(), 21);
    std::vector<int> xs;
    for (int i = 0; i < 10; ++i) {
        // One cell takes 1 / SPEED seconds, so each pass moves the target on by one cell. The
        // first target, 21, was checked above, so the list starts at 22. Each end, 24 and then 20,
        // appears once per pass: the platform turns round without waiting.
        Run(1 / Platform::SPEED);
        xs.push_back(p->targetX());
    }
    EXPECT_EQ(xs, (std::vector<int>{22, 23, 24, 23, 22, 21, 20, 21, 22, 23}));
}

TEST_F(PlatformRunTest, ClosedLoopCirclesOneWay) {
    // The ring of eight cells around (31, 31).
    for (int x = 30; x <= 32; ++x)
        for (int y = 30; y <= 32; ++y)
            if (x != 31 || y != 31) rails()(x, y) = Entities::RAIL_SEGMENT;
    ground()(30, 30) = 3;
    clamps()(30, 30) = Entities::RAIL_CLAMP;
    CourseSection* s = Build();
    Platform* p = s->platforms()[0];
    p->Activate();
    Frame();
    std::vector<std::pair<int, int>> seen;
    // Sixteen samples make two laps of the eight cells. Eight distinct targets in the first lap
    // rule out turning back, and an identical second lap shows that the direction holds.
    for (int i = 0; i < 16; ++i) {
        seen.emplace_back(p->targetX(), p->targetY());
        Run(1 / Platform::SPEED);
    }
    std::set<std::pair<int, int>> firstLap(seen.begin(), seen.begin() + 8);
    EXPECT_EQ(firstLap.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(seen[i], seen[i + 8]);
}

TEST_F(PlatformRunTest, TurningClampsSpinEighteenDegreesPerSecond) {
    struct Case {
        int clamp;
        float degrees;
    } cases[] = {{Entities::RAIL_CLAMP_LEFT, 180},
                 {Entities::RAIL_CLAMP_RIGHT, -180},
                 {Entities::RAIL_CLAMP, 0}};
    int x = 10;
    for (const Case& c : cases) {
        clamps()(x, 40) = c.clamp;
        x += 10;
    }
    CourseSection* s = Build();
    ASSERT_EQ(s->platforms().size(), 3u);
    for (Platform* p : s->platforms()) p->Activate();
    Run(10);
    // Platforms come in the order of their clamps, left to right, so index i matches the case. Ten
    // seconds at 18 degrees give 180, and the rotation is not wrapped, so left and right stay
    // apart as 180 and -180. Half a degree of tolerance is less than 0.03 s of spin.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(s->platforms()[i]->node().localRotation, cases[i].degrees, 0.5f) << i;
}

TEST_F(CourseSectionTest, StartReachedByTheFillIsCopiedAndStays) {
    Fill(ground(), 30, 50, 45, 60, 3);
    ground()(32, 51) = 0;
    // The 8 x 8 hole from (32, 51) to (39, 58) has ground on all sides, so the fill starting at
    // the clamp meets the start in the hole's corner.
    Fill(ground(), 32, 51, 39, 58, 0);
    ground()(32, 51) = Entities::START;
    clamps()(44, 59) = Entities::RAIL_CLAMP;
    CourseSection* s = Build();
    // Unlike the ground and doors above, which leave the section, the start must be found in both
    // places: still in the section and once on the platform.
    EXPECT_EQ(s->groundLayer().Get(32, 51), Entities::START);
    EXPECT_EQ(s->platforms()[0]->groundLayer()->CountEntity(1, 1), 1);
}

// Clicks one arrow of the layer's finish, as the editor's pointer would.
void ClickFinish(CourseLayer& layer, IClickable* PositionControl::*arrow) {
    // A fatal assertion returns from this helper only. The calling test goes on and then fails at
    // its own check of the finish cell.
    ASSERT_NE(layer.finishPositionable, nullptr);
    ASSERT_NE(layer.finishPositionable->control, nullptr);
    // The pointer to member picks which arrow to click. The cast is unchecked, so it may be used
    // only with members that hold an ArrowButton.
    static_cast<ArrowButton*>(layer.finishPositionable->control->*arrow)->Click();
}

TEST_F(CourseSectionTest, CopyAndFinishControls) {
    model = CourseModel::CreateEmpty();
    clamps()(10, 10) = Entities::RAIL_CLAMP;
    rails()(11, 10) = Entities::RAIL_SEGMENT;
    CourseSection* s = CourseSection::Create(nullptr, model, false);
    // The copy is taken before any arrow is clicked, while the section still matches the model it
    // was built from.
    CourseModel copy = s->Copy();
    EXPECT_EQ(*copy.groundLayer->ids, *model.groundLayer->ids);
    EXPECT_EQ(*copy.railLayer, *model.railLayer);
    EXPECT_EQ(*copy.railClamp, *model.railClamp);
    CourseLayer& g = s->groundLayer();
    ClickFinish(g, &PositionControl::upButton);
    EXPECT_EQ(g.Get(36, 150), Entities::FINISH);
    ClickFinish(g, &PositionControl::leftButton);
    // A click to the left moves the finish 16 columns, from 36 to 20, and keeps its row.
    EXPECT_EQ(g.Get(20, 150), Entities::FINISH);
    s->RemoveFinish();
    EXPECT_EQ(s->CountEntity(Entities::FINISH, Entities::FINISH), 0);
    s->AddFinish();
    // A new finish goes to a fixed place, (36, 260), and not to (20, 150), where the removed one
    // stood.
    EXPECT_EQ(g.Get(36, 260), Entities::FINISH);
    EXPECT_EQ(s->WorldToCourse({12.7f, 3.2f}), (Point{12, 3}));
}

// The editor removes and adds the finish when fight mode is toggled: the new
// finish's arrows move it, whether or not a frame passed in between.
TEST_F(CourseSectionTest, ArrowsMoveTheFinishAddedAfterARemoval) {
    for (bool frameBetween : {false, true}) {
        CourseSection* s = CourseSection::Create(nullptr, CourseModel::CreateEmpty(), false);
        CourseLayer& g = s->groundLayer();
        s->RemoveFinish();
        // Flushing carries out the pending destruction of the old finish before the new one is
        // added. In the other pass the old objects are still waiting to be destroyed, and the
        // clicks must reach the new control all the same.
        if (frameBetween) scene->FlushDestroyed();
        s->AddFinish();
        ClickFinish(g, &PositionControl::downButton);
        // From the fixed place at (36, 260) one click down moves 30 rows to 230, and one to the
        // right moves 16 columns to 52.
        EXPECT_EQ(g.Get(36, 230), Entities::FINISH) << frameBetween;
        ClickFinish(g, &PositionControl::rightButton);
        EXPECT_EQ(g.Get(52, 230), Entities::FINISH) << frameBetween;
        EXPECT_EQ(g.finishAnchor(), (Point{52, 230})) << frameBetween;
        // A count of one shows that each move cleared the cell it came from.
        EXPECT_EQ(s->CountEntity(Entities::FINISH, Entities::FINISH), 1) << frameBetween;
        s->Dispose();
        scene->FlushDestroyed();
    }
}

}  // namespace
}  // namespace dg
