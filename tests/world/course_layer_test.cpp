/*
 * Edits built course sections and checks what their layers then hold: cell ids, placed objects,
 * the start and finish pads, terrain nodes and colliders. Tests usually fill a CourseModel's
 * grids, build a section from it, call Set or Clear or click a pad's arrows, and read back through
 * Get, MultiTileAt, CountEntity or physics queries. Colliders are queried straight after an edit,
 * without a frame in between, so the edit itself has to rebuild them. Terrain sections are 20
 * cells on a side, which explains many of the coordinates.
 */
#include "course/course_layer.h"

#include <gtest/gtest.h>

#include <memory>

#include "course/course_section.h"
#include "course/direction_provider.h"
#include "course/entities.h"
#include "course/position_control.h"
#include "course/round_terrain.h"
#include "platform/layers.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "world_support.h"

namespace dg {
namespace {

using testing::Fill;

class CourseLayerTest : public testing::WorldFixture {
  protected:
    CourseSection* Build(const CourseModel& model) {
        return CourseSection::Create(nullptr, model, false);
    }
    CourseSection* Empty() { return Build(CourseModel(80, 360)); }
    // Terrain colliders of `kind` under a point, seen by the wheel ray's query.
    int TerrainAt(Vec2 p, int kind) {
        int n = 0;
        for (const PointHit& h : PhysicsWorld::For(*scene).QueryPoint({p.x, p.y, -1}, ~0u)) {
            auto* s = h.collider->node().GetBehaviour<RoundTerrainSection>();
            RoundTerrain* t = h.collider->node().parent()
                                  ? h.collider->node().parent()->GetBehaviour<RoundTerrain>()
                                  : nullptr;
            // Counts a hit only when its node is a terrain section and the parent is the terrain
            // of that id, so other colliders at the point are ignored.
            n += s && t && t->id() == kind;
        }
        return n;
    }
};

TEST_F(CourseLayerTest, BrushCounts) {
    struct Case {
        Shape shape;
        int size;
        bool replace;
        int expected;
    } cases[] = {
        {Shape::CIRCLE, 2, false, 21},
        {Shape::SQUARE, 2, false, 25},
        {Shape::CIRCLE, 0, false, 1},
        {Shape::SQUARE, 2, true, 0},  // replace repaints existing cells only
    };
    for (const Case& c : cases) {
        CourseSection* s = Empty();
        // The size is a reach on either side of the centre: 2 gives a 5 by 5 square of 25 cells,
        // of which the circle keeps 21, and 0 gives one cell.
        s->Set(40, 100, Entities::NORMAL_GROUND, c.size, false, c.shape, c.replace);
        EXPECT_EQ(s->CountEntity(3, 3), c.expected) << c.size << " " << static_cast<int>(c.shape);
        s->Dispose();
        Frame();
    }
}

TEST_F(CourseLayerTest, PaintingMarginIsKept) {
    CourseSection* s = Empty();
    // The brush reaches columns -1 to 3 and rows -2 to 2; the margin leaves columns 2 and 3 on
    // rows 1 and 2, so four cells.
    s->Set(1, 0, Entities::NORMAL_GROUND, 2, false, Shape::SQUARE, false);
    // Columns 2 to 77 and rows 1 to 358 only.
    EXPECT_EQ(s->CountEntity(3, 3), 4);
    EXPECT_EQ(s->groundLayer().Get(1, 1), 0);
    EXPECT_EQ(s->groundLayer().Get(2, 1), 3);
}

// The offset added to a base id is the direction. A quarter turn (+2) swaps the 8 by 2 one-way to
// 2 by 8, and an eighth (+1) takes a 6 by 6 square.
TEST_F(CourseLayerTest, FootprintsByDirection) {
    struct Case {
        int id, width, height;
    } cases[] = {
        {Entities::BULLET_TURRET + 1, 2, 2},  // up-left
        {Entities::ONEWAY, 8, 2},
        {Entities::ONEWAY + 2, 2, 8},  // facing left
        {Entities::ONEWAY + 1, 6, 6},  // diagonal
        {Entities::DIRECTION_THWOMP + 1, 4, 4},
        {Entities::DOOR_1, 8, 8},
    };
    for (const Case& c : cases) {
        auto* e = static_cast<const PrefabEntityInfo*>(Entities::entities->Get(c.id));
        int w = 0, h = 0;
        CourseLayer::Footprint(*e, w, h);
        EXPECT_EQ(w, c.width) << c.id;
        EXPECT_EQ(h, c.height) << c.id;
    }
}

TEST_F(CourseLayerTest, ObjectsTileTheBrushSquare) {
    CourseSection* s = Empty();
    s->Set(10, 10, Entities::KEY_1, 2, false, Shape::SQUARE, false);
    // Counts objects, not cells: nine keys of 2 by 2, anchored at every second cell from 8 to 12.
    // The last row and column reach cell 13, one past the brush, which is why (13, 13) belongs to
    // the key at 12.
    EXPECT_EQ(s->CountEntity(Entities::KEY_1, Entities::KEY_1), 9);
    for (int ax : {8, 10, 12})
        for (int ay : {8, 10, 12}) EXPECT_EQ(s->aboveLayer().Get(ax, ay), Entities::KEY_1);
    const MultiTile* corner = s->aboveLayer().MultiTileAt(13, 13);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->x, 12);
    EXPECT_EQ(s->aboveLayer().MultiTileAt(14, 14), nullptr);
}

TEST_F(CourseLayerTest, CentredDoorAndWholeDoorErase) {
    CourseSection* s = Empty();
    // Centring shifts the anchor by half the footprint, from (40, 100) to (36, 96), while the node
    // stands at the centre.
    s->Set(40, 100, Entities::DOOR_1, 0, true, Shape::SQUARE, false);
    const MultiTile* door = s->aboveLayer().MultiTileAt(40, 100);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->x, 36);
    EXPECT_EQ(door->y, 96);
    // Kept before the erase, after which the door's tile can no longer be looked up.
    Node* node = door->go.get();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->localPosition, Vec3(40, 100, 0));
    s->Clear(43, 103, 0, Shape::SQUARE);  // one corner cell
    int covered = 0;
    for (int x = 36; x < 44; ++x)
        for (int y = 96; y < 104; ++y) covered += s->aboveLayer().MultiTileAt(x, y) != nullptr;
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(s->CountEntity(Entities::DOOR_1, Entities::DOOR_1), 0);
    // No frame has run since the erase, so the node is marked but still there to be read.
    EXPECT_TRUE(node->destroyRequested());
}

TEST_F(CourseLayerTest, DirectedObjectsTurnAndCountOnce) {
    CourseSection* s = Empty();
    for (int d = 0; d < 8; ++d)
        s->Set(10 + 3 * d, 50, Entities::BULLET_TURRET + d, 0, false, Shape::SQUARE, false);
    EXPECT_EQ(s->CountEntity(63, 70), 8);
    const MultiTile* right = s->aboveLayer().MultiTileAt(10 + 3 * 6, 50);
    ASSERT_NE(right, nullptr);
    EXPECT_FLOAT_EQ(right->go->localRotation, 270.0f);  // 45 degrees per direction step
}

TEST_F(CourseLayerTest, StartAndFinishResistErasing) {
    CourseSection* s = Build(CourseModel::CreateEmpty());
    s->Clear(38, 7, 3, Shape::SQUARE);
    EXPECT_EQ(s->groundLayer().Get(36, 5), Entities::START);
    // A ground object cannot be placed over it either.
    s->Set(38, 7, Entities::EPHEMERAL, 0, false, Shape::SQUARE, false);
    EXPECT_EQ(s->CountEntity(Entities::EPHEMERAL, Entities::EPHEMERAL), 0);
    EXPECT_EQ(s->groundLayer().Get(36, 5), Entities::START);
}

TEST_F(CourseLayerTest, FinishMovesUpThirtyRowsAndErasesItsPath) {
    CourseModel m = CourseModel::CreateEmpty();
    // Ground above the finish, in rows it will cross and wide enough that columns 30 to 35 and 44
    // to 50 lie beside its path.
    Fill(*m.groundLayer->ids, 30, 128, 50, 160, Entities::NORMAL_GROUND);
    CourseSection* s = Build(m);
    CourseLayer& g = s->groundLayer();
    ASSERT_NE(g.finishPositionable, nullptr);
    PositionControl* c = g.finishPositionable->control;
    // At row 120 of 360 it may go up (below 330) and down (above 60).
    EXPECT_EQ(g.finishAnchor(), (Point{36, 120}));
    EXPECT_TRUE(c->upButton->buttonNode().activeSelf());
    EXPECT_TRUE(c->downButton->buttonNode().activeSelf());
    static_cast<ArrowButton*>(c->upButton)->Click();
    EXPECT_EQ(g.finishAnchor(), (Point{36, 150}));
    // Everything the 8 by 8 pad passed over, from its old bottom row 120 to its new top row 157.
    for (int x = 36; x < 44; ++x)
        for (int y = 120; y < 158; ++y) {
            int id = g.Get(x, y);
            EXPECT_TRUE(id == 0 || id == Entities::FINISH) << x << "," << y;
        }
    // The columns of the path beyond the named points lie in another section:
    // it is rebuilt too, so no ground is left where the finish passed.
    EXPECT_EQ(TerrainAt({41.5f, 135.5f}, Entities::NORMAL_GROUND), 0);
    EXPECT_EQ(TerrainAt({45.5f, 135.5f}, Entities::NORMAL_GROUND), 1);
    EXPECT_TRUE(c->upButton->buttonNode().activeSelf());
    EXPECT_TRUE(c->downButton->buttonNode().activeSelf());
}

TEST_F(CourseLayerTest, StartMovesSixteenColumnsAndItsArrowHides) {
    CourseModel m(80, 360);
    (*m.groundLayer->ids)(20, 5) = Entities::START;
    (*m.groundLayer->ids)(36, 120) = Entities::FINISH;
    // The model has a finish as well because the arrows exist only when both pads do.
    CourseSection* s = Build(m);
    CourseLayer& g = s->groundLayer();
    PositionControl* c = g.startPositionable->control;
    EXPECT_FALSE(c->upButton->buttonNode().activeSelf());
    EXPECT_FALSE(c->downButton->buttonNode().activeSelf());
    static_cast<ArrowButton*>(c->leftButton)->Click();
    EXPECT_EQ(g.startAnchor(), (Point{4, 5}));
    // One step of 16 leads from column 20 to 4, which leaves no room for another full step, so the
    // arrow hides.
    EXPECT_FALSE(c->leftButton->buttonNode().activeSelf());
    EXPECT_TRUE(c->rightButton->buttonNode().activeSelf());
    static_cast<ArrowButton*>(c->leftButton)->Click();  // stops at column 0
    EXPECT_EQ(g.startAnchor(), (Point{0, 5}));
    // The far corner of the pad at (0, 5), so the whole footprint moved with the anchor.
    EXPECT_EQ(g.MultiTileAt(7, 12)->entityId, Entities::START);
}

TEST_F(CourseLayerTest, ArrowsNeverAppearWithoutBothPads) {
    CourseModel m(80, 360);
    (*m.groundLayer->ids)(36, 5) = Entities::START;
    CourseSection* s = Build(m);
    ASSERT_NE(s->groundLayer().startPositionable, nullptr);
    EXPECT_EQ(s->groundLayer().startPositionable->control, nullptr);
}

TEST_F(CourseLayerTest, DoorOverWallsLeavesNoPhantomWall) {
    CourseModel m(80, 360);
    Fill(*m.aboveLayer->ids, 36, 96, 43, 103, Entities::WALL);
    CourseSection* s = Build(m);
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    // Shows first that the ray does find the wall, so the two misses below mean something.
    ASSERT_TRUE(w.WheelRay({41.5f, 101.5f, -1}, Layers::Mask("Wall")));
    s->Set(36, 96, Entities::DOOR_1, 0, false, Shape::SQUARE, false);
    EXPECT_EQ(s->CountEntity(Entities::WALL, Entities::WALL), 0);
    EXPECT_FALSE(w.WheelRay({41.5f, 101.5f, -1}, Layers::Mask("Wall")));
    // Also sideways: 20 units from column 30 would cross the whole block from 36 to 44.
    EXPECT_FALSE(w.Raycast({30, 101.5f}, {1, 0}, 20, Layers::Mask("Wall")));
}

TEST_F(CourseLayerTest, TerrainSectionNodes) {
    CourseModel m(80, 360);
    auto& g = *m.groundLayer->ids;
    g(25, 45) = Entities::NORMAL_GROUND;
    g(26, 45) = Entities::OIL;
    g(27, 45) = Entities::ICE_GROUND;
    g(28, 45) = Entities::BOSS_GROUND;
    g(29, 45) = Entities::BOOST + 6;
    (*m.aboveLayer->ids)(30, 45) = Entities::WALL;
    CourseSection* s = Build(m);
    struct Case {
        CourseLayer* layer;
        int id;
        const char* node;
        float z;
        const char* physicsLayer;
        const char* tag;
    } cases[] = {
        {&s->groundLayer(), Entities::NORMAL_GROUND, "Ground", -0.05f, "Terrain", ""},
        {&s->groundLayer(), Entities::OIL, "Oil", 0, "Terrain", "lock_speed"},
        {&s->groundLayer(), Entities::ICE_GROUND, "Ice", -0.05f, "Terrain", "ice"},
        {&s->groundLayer(), Entities::BOSS_GROUND, "Boss", -0.05f, "Boss", ""},
        {&s->groundLayer(), Entities::BOOST + 6, "Boost", -0.05f, "Terrain", "boost"},
        {&s->aboveLayer(), Entities::WALL, "Wall", -0.05f, "Wall", "wall"},
    };
    for (const Case& c : cases) {
        RoundTerrain* t = c.layer->terrain(c.id);
        ASSERT_NE(t, nullptr) << c.node;
        EXPECT_EQ(t->node().name, c.node);
        // Columns 25 to 30 and row 45 fall in section (1, 2), which holds columns 20 to 39 and
        // rows 40 to 59.
        RoundTerrainSection* sec = t->GetSection(1, 2);
        ASSERT_NE(sec, nullptr) << c.node;
        EXPECT_EQ(sec->node().name, "X=1 Y=2");
        EXPECT_FLOAT_EQ(sec->node().localPosition.z, c.z) << c.node;
        EXPECT_EQ(Layers::Name(sec->node().layer), c.physicsLayer) << c.node;
        EXPECT_EQ(sec->node().tag, c.tag) << c.node;
        // Just the section that holds the painted cell exists; the others are not created while
        // they have nothing to draw.
        EXPECT_EQ(t->sections().size(), 1u) << c.node;
    }
    auto* dir = s->groundLayer()
                    .terrain(Entities::BOOST + 6)
                    ->GetSection(1, 2)
                    ->node()
                    .GetBehaviour<DirectionProvider>();
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->directionId, 6);
    // The ground layer has 33 terrains though just five ids were painted, so a terrain does not
    // need cells to exist, while its sections do.
    EXPECT_EQ(s->groundLayer().terrains().size(), 33u);
    EXPECT_EQ(s->aboveLayer().terrains().size(), 1u);
}

TEST_F(CourseLayerTest, RegenerationByChangeId) {
    CourseModel m(80, 360);
    Fill(*m.groundLayer->ids, 10, 10, 70, 70, Entities::NORMAL_GROUND);
    Fill(*m.groundLayer->ids, 70, 200, 72, 202, Entities::ROCK_GROUND);
    CourseSection* s = Build(m);
    RoundTerrain* ground = s->groundLayer().terrain(Entities::NORMAL_GROUND);
    RoundTerrainSection* sec = ground->GetSection(1, 1);
    int before = sec->buildCount();
    // Ice painted into ground: not ground's id, but the section is not empty.
    s->Set(30, 30, Entities::ICE_GROUND, 2, false, Shape::CIRCLE, false);
    EXPECT_EQ(sec->buildCount(), before + 1);
    EXPECT_EQ(ground->GetSection(2, 2)->buildCount(), 1);  // untouched
    // An emptied section is skipped by changes that cannot add its cells.
    RoundTerrain* rock = s->groundLayer().terrain(Entities::ROCK_GROUND);
    // Covers columns 69 to 73 and rows 199 to 203, which takes in the whole 3 by 3 patch of rock.
    s->Clear(71, 201, 2, Shape::SQUARE);
    RoundTerrainSection* rockSec = rock->GetSection(3, 10);
    ASSERT_NE(rockSec, nullptr);
    EXPECT_TRUE(rockSec->isEmpty());
    int rockBuilds = rockSec->buildCount();
    s->Set(71, 201, Entities::NORMAL_GROUND, 0, false, Shape::SQUARE, false);
    EXPECT_EQ(rockSec->buildCount(), rockBuilds);
    // A solid section has no rim but is not empty; erasing one cell rebuilds it.
    RoundTerrainSection* solid = ground->GetSection(2, 2);
    EXPECT_FALSE(solid->isEmpty());
    ASSERT_NE(solid->borderMesh(), nullptr);
    EXPECT_TRUE(solid->borderMesh()->vertices.empty());
    s->Clear(50, 50, 0, Shape::SQUARE);
    // The erased cell (50, 50) lies in this section, cells 40 to 59 on both axes, and the hole it
    // leaves gives the section a rim.
    EXPECT_EQ(solid->buildCount(), 2);
    EXPECT_FALSE(solid->borderMesh()->vertices.empty());
}

TEST_F(CourseLayerTest, SmallGridHasWholeSectionsOnly) {
    Node* n = scene->CreateNode("preview");
    Grid g(41, 41);
    g(20, 20) = Entities::BRUSH;
    g(40, 40) = Entities::BRUSH;  // in the last row and column: never drawn
    auto* t = n->AddBehaviour<RoundTerrain>();
    t->Initialize(&g, Entities::BRUSH);
    t->Regenerate();
    // Two sections cover cells 0 to 39; the 41st row and column lie outside them. Cell (20, 20)
    // falls in section (1, 1), the only one made.
    EXPECT_EQ(t->xSectionCount(), 2);
    EXPECT_EQ(t->ySectionCount(), 2);
    EXPECT_EQ(t->sections().size(), 1u);
}

TEST_F(CourseLayerTest, RoundedKindsLieInFrontOfDiagonalOnes) {
    CourseModel m(80, 360);
    auto& g = *m.groundLayer->ids;
    // Three oil cells around one ground cell make an inner corner whose rounding spills into (11,
    // 11), so the point (11.2, 11.2) has both terrains under it.
    g(10, 10) = g(11, 10) = g(10, 11) = Entities::OIL;
    g(11, 11) = Entities::NORMAL_GROUND;
    Build(m);
    PhysicsWorld& w = PhysicsWorld::For(*scene);
    struct Case {
        float z;
        const char* terrain;
    } cases[] = {{-1, "Ground"}, {-0.02f, "Oil"}, {1, "Oil"}};
    for (const Case& c : cases) {
        // From -1 the ray meets the ground at -0.05 first; from -0.02 it starts behind that and
        // meets the oil at 0, which is also the nearer one from 1.
        auto hit = w.WheelRay({11.2f, 11.2f, c.z}, Layers::Mask("Terrain"));
        ASSERT_TRUE(hit) << c.z;
        EXPECT_EQ(hit->collider->node().parent()->name, c.terrain) << c.z;
    }
}

}  // namespace
}  // namespace dg
