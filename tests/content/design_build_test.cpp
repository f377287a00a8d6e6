// Courses laid from designs: well-formed, their pieces in the design's
// order, every key with its door, and each new piece painting what it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "content/course_design.h"
#include "content/course_generator.h"
#include "course/course_stream.h"
#include "course/entities.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

// Builds courses from designs and from plain tier settings, then inspects the finished models for
// the pieces they should hold. A design and a seed go into GenerateDesignedCourse, which hands
// back an error text, empty on success, and the made course with its measure; the course's layers
// are then counted or flood-filled cell by cell. The suite set-up must run Entities::Initialize
// before entities() dereferences the shared table, and the parameterised fixture further down
// inherits that step. OnePiece keeps a design to a single piece, so a failed case points at that
// piece.
class DesignBuildTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Entities::Initialize(); }
    const Entities& entities() const { return *Entities::entities; }

    // A plain design of one piece, or of a fight course with it in band 1.
    static CourseDesign OnePiece(Piece piece, int tier, bool fight = false) {
        CourseDesign d;
        d.name = InfoOf(piece).name;
        d.idea = "one piece";
        d.tier = tier;
        d.fight = fight;
        // A fight piece is placed by its band, 1 here, and carries -1 where a plain one carries
        // 0.4 with band 0.
        d.pieces.push_back({piece, fight ? -1.0f : 0.4f, fight ? 1 : 0, 1});
        return d;
    }
};

// Scans the whole grid and adds one for each cell whose id lies in the range, both ends included:
// cells 0, 5, 6, 9 with the range 5 to 6 give 2. Passing the same id twice counts that single id.
int Count(const Grid& grid, int from, int to) {
    int n = 0;
    for (int32_t cell : grid.cells()) n += cell >= from && cell <= to;
    return n;
}

TEST_F(DesignBuildTest, ExampleDesignsBuildWellFormedCoursesWithTheirPieces) {
    fs::path folder = fs::path(DRIFTGRID_SOURCE_DIR) / "content/story/designs";
    int designs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".design") continue;
        ++designs;
        std::ifstream in(entry.path());
        std::string text{std::istreambuf_iterator<char>(in), {}};
        DesignParse parsed = ParseCourseDesign(text, entry.path().filename().string());
        ASSERT_TRUE(parsed.design) << parsed.error;
        for (uint32_t seed : {1u, 2u}) {
            SCOPED_TRACE(entry.path().filename().string() + " seed " + std::to_string(seed));
            DesignedCourse built = GenerateDesignedCourse(*parsed.design, seed, entities());
            // A failed build stops the whole test here, because the checks below would otherwise
            // read a course that was not properly made.
            ASSERT_EQ(built.error, "");
            EXPECT_EQ(CheckCourse(built.made.course, entities()), "");
            EXPECT_EQ(CheckKeysHaveDoors(built.made.course), "");
            EXPECT_EQ(built.made.course.isFight, parsed.design->fight);
            EXPECT_GE(built.made.measure.minClearance, 1.5f);
            std::vector<Piece> wanted;
            for (const DesignPiece& p : parsed.design->pieces) wanted.push_back(p.piece);
            // Compares whole lists, so order and repeats matter: a design asking for A, B, A fails
            // if the generator measured A, A, B.
            EXPECT_EQ(built.made.measure.pieces, wanted);
        }
    }
    // Without this, a folder holding no .design file would pass with nothing checked.
    EXPECT_GT(designs, 0) << "no designs under " << folder;
}

TEST_F(DesignBuildTest, SameDesignAndSeedSameCourse) {
    CourseDesign d = OnePiece(Piece::BLADE_GAUNTLET, 7);
    // Compares the written streams instead of the models, so whatever the stream stores takes part
    // in the comparison.
    auto bytes = [&](uint32_t seed) {
        return WriteCourseStream(GenerateDesignedCourse(d, seed, entities()).made.course);
    };
    EXPECT_EQ(bytes(9), bytes(9));
    // The other half of the rule: a generator that ignored its seed would pass the line above but
    // fail here.
    EXPECT_NE(bytes(9), bytes(10));
}

// What each piece must leave on the course, on the ground, above or rail layers.
struct PieceCase {
    Piece piece;
    bool fight;
    EntityLayer layer;
    int from, to;  // ids, both included
};

class DesignPieces : public DesignBuildTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(DesignPieces, PaintWhatTheyAre) {
    const PieceCase& c = GetParam();
    for (uint32_t seed : {3u, 4u}) {
        SCOPED_TRACE(std::string(InfoOf(c.piece).name) + " seed " + std::to_string(seed));
        DesignedCourse built =
            GenerateDesignedCourse(OnePiece(c.piece, 7, c.fight), seed, entities());
        ASSERT_EQ(built.error, "");
        const CourseModel& m = built.made.course;
        // Any layer other than GROUND or ABOVE falls through to the rail grid, so a case for a
        // further layer needs its own branch here.
        const Grid& grid = c.layer == EntityLayer::GROUND  ? *m.groundLayer->ids
                           : c.layer == EntityLayer::ABOVE ? *m.aboveLayer->ids
                                                           : *m.railLayer;
        // One matching cell anywhere on the course is enough. A new case should therefore name ids
        // that the surrounding road does not use itself, or it passes without its piece.
        EXPECT_GT(Count(grid, c.from, c.to), 0);
        EXPECT_EQ(CheckKeysHaveDoors(m), "");
    }
}

// Nine cases, each built with two seeds. The blade range runs from the first left id to the eighth
// right one, so it relies on the left ids being the lower ones. KEY_LOOP is looked up by its
// doors; the key side is covered by CheckKeysHaveDoors in the test body.
INSTANTIATE_TEST_SUITE_P(
    Table, DesignPieces,
    ::testing::Values(PieceCase{Piece::PLATFORM_CROSSING, false, EntityLayer::RAIL,
                                Entities::RAIL_SEGMENT, Entities::RAIL_SEGMENT},
                      PieceCase{Piece::BLADE_GAUNTLET, false, EntityLayer::ABOVE,
                                Entities::ROTATING_BLADE_LEFT, Entities::ROTATING_BLADE_RIGHT + 7},
                      PieceCase{Piece::BLADE_GAUNTLET, true, EntityLayer::ABOVE,
                                Entities::ROTATING_BLADE_LEFT, Entities::ROTATING_BLADE_RIGHT + 7},
                      PieceCase{Piece::STASIS_STOP, false, EntityLayer::ABOVE,
                                Entities::STASIS_POWER_UP, Entities::STASIS_POWER_UP},
                      PieceCase{Piece::KEY_LOOP, false, EntityLayer::ABOVE, Entities::DOOR_1,
                                Entities::DOOR_MULTI},
                      PieceCase{Piece::FAST_FORK, false, EntityLayer::GROUND,
                                Entities::ACCELERATOR_I, Entities::ACCELERATOR_I + 7},
                      PieceCase{Piece::EPHEMERAL_BRIDGE, false, EntityLayer::GROUND,
                                Entities::EPHEMERAL, Entities::EPHEMERAL},
                      PieceCase{Piece::EPHEMERAL_BRIDGE, true, EntityLayer::GROUND,
                                Entities::EPHEMERAL, Entities::EPHEMERAL},
                      PieceCase{Piece::FLIGHT_GAP, false, EntityLayer::ABOVE,
                                Entities::FLIGHT_POWER_UP, Entities::FLIGHT_POWER_UP}));

// The cells a clamp's platform takes when play begins: the 4-connected
// ground reached from the clamp.
std::set<std::pair<int, int>> PlatformCells(const CourseModel& m, int cx, int cy) {
    const Grid& ground = *m.groundLayer->ids;
    std::set<std::pair<int, int>> seen;
    std::vector<std::pair<int, int>> open{{cx, cy}};
    while (!open.empty()) {
        auto [x, y] = open.back();
        open.pop_back();
        // The order matters: the bounds test guards the read, and the insert comes last so that
        // only ground cells enter the set. A cell pushed by several neighbours is dropped on its
        // second visit, which is what ends the loop. A clamp standing on empty ground gives an
        // empty set.
        if (!ground.Contains(x, y) || ground(x, y) == 0 || !seen.insert({x, y}).second) continue;
        // No diagonals: a patch that touches the road just at a corner still counts as separate.
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            open.push_back({x + dx, y + dy});
    }
    return seen;
}

TEST_F(DesignBuildTest, PlatformCarriesItsPatchAndNotTheRoad) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DesignedCourse built =
            GenerateDesignedCourse(OnePiece(Piece::PLATFORM_CROSSING, 5), seed, entities());
        ASSERT_EQ(built.error, "");
        const CourseModel& m = built.made.course;
        const Grid& clamps = *m.railClamp;
        int clampX = -1, clampY = -1, count = 0;
        for (int y = 0; y < clamps.Height(); ++y)
            for (int x = 0; x < clamps.Width(); ++x)
                if (clamps(x, y) != 0) {
                    clampX = x;
                    clampY = y;
                    ++count;
                }
        // Must stay an ASSERT: with no clamp found the coordinates are still -1, and the lookups
        // below would index the grid with them.
        ASSERT_EQ(count, 1);
        EXPECT_NE((*m.railLayer)(clampX, clampY), 0) << "the clamp is off its rail";
        // Expects the rail to go on to the right of the clamp, so a crossing laid in another
        // direction would need a different neighbour here.
        EXPECT_NE((*m.railLayer)(clampX + 1, clampY), 0) << "the rail goes nowhere";
        std::set<std::pair<int, int>> patch = PlatformCells(m, clampX, clampY);
        // A small patch: joined to the road, the whole course would ride along.
        EXPECT_GE(patch.size(), 16u);
        // For scale, a 4 by 4 patch has 16 cells and an 8 by 8 one 64; both limits pass.
        EXPECT_LE(patch.size(), 64u);
    }
}

TEST_F(DesignBuildTest, KeysWithoutDoorsAreFound) {
    CourseModel course =
        GenerateDesignedCourse(OnePiece(Piece::KEY_LOOP, 6), 5, entities()).made.course;
    // Shows the course is well paired to begin with, so the error expected at the end can come
    // only from the doors removed in between.
    ASSERT_EQ(CheckKeysHaveDoors(course), "");
    // A reference into the course's own layer, so clearing cells through it changes the course
    // that is checked again below.
    Grid& above = *course.aboveLayer->ids;
    for (int y = 0; y < above.Height(); ++y)
        for (int x = 0; x < above.Width(); ++x)
            if (above(x, y) >= Entities::DOOR_1 && above(x, y) <= Entities::DOOR_MULTI)
                above(x, y) = 0;
    EXPECT_NE(CheckKeysHaveDoors(course).find("key has no door"), std::string::npos);
}

TEST_F(DesignBuildTest, PiecesThatCannotFitSaySo) {
    // The strip already sits in band 1, and both mine fields are sent to the same band, so the
    // three compete for the same rows.
    CourseDesign d = OnePiece(Piece::SLOW_STRIP, 5, true);
    // Two long pieces never share a fight band's forty rows.
    d.pieces.push_back({Piece::MINE_FIELD, -1, 1, 2});
    d.pieces.push_back({Piece::MINE_FIELD, -1, 1, 3});
    // A design that cannot be laid is reported through the error text, which is matched word for
    // word here.
    EXPECT_EQ(GenerateDesignedCourse(d, 1, entities()).error,
              "the design's pieces do not fit between start and finish");
}

TEST_F(DesignBuildTest, TierCoursesNeverChooseDesignPieces) {
    // Samples six seeds at each tier from the lowest to the highest, for plain courses and not
    // fights.
    for (int tier = GeneratorSettings::MIN_TIER; tier <= GeneratorSettings::MAX_TIER; ++tier)
        for (uint32_t seed = 1; seed <= 6; ++seed)
            for (Piece p : GenerateCourse({seed, tier, false, 0}, entities()).measure.pieces)
                EXPECT_FALSE(InfoOf(p).designOnly) << InfoOf(p).name << " at tier " << tier;
}

TEST_F(DesignBuildTest, MendedTierCoursesPairEveryKeyAndKeepTheirBridges) {
    // Summed over the whole sweep, since a single seed may well choose no bridge at all.
    int bridges = 0;
    for (int tier = 4; tier <= GeneratorSettings::MAX_TIER; ++tier)
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE("tier " + std::to_string(tier) + " seed " + std::to_string(seed));
            GeneratorSettings settings{seed, tier, false, 0};
            // Switched on by name after the four leading values of seed, tier, fight and attempt;
            // the tier test above leaves it at its default.
            settings.mendedPieces = true;
            GeneratedCourse made = GenerateCourse(settings, entities());
            EXPECT_EQ(CheckCourse(made.course, entities()), "");
            EXPECT_EQ(CheckKeysHaveDoors(made.course), "");
            for (Piece p : made.measure.pieces) bridges += p == Piece::EPHEMERAL_BRIDGE;
        }
    // Unmended, every layout with a bridge fails its clearance and is laid again.
    EXPECT_GT(bridges, 0);
}

}  // namespace
}  // namespace dg
