// Where two fight bands meet, a road that runs across the seam is drawn as
// one road: no rim across it and no rounded notches at its sides. The
// colliders keep the outline every band has on its own.
#include <gtest/gtest.h>

#include "course/course.h"
#include "course/course_layer.h"
#include "course/course_section.h"
#include "course/round_terrain.h"
#include "platform/random.h"
#include "world_support.h"

namespace dg {
namespace {

using testing::Fill;

bool Covers(const Mesh& m, Vec2 p) {
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]],
             c = m.vertices[m.triangles[t + 2]];
        auto side = [&](Vec3 u, Vec3 v) {
            return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
        };
        float d0 = side(a, b), d1 = side(b, c), d2 = side(c, a);
        bool neg = d0 < 0 || d1 < 0 || d2<0, pos = d0> 0 || d1 > 0 || d2 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

// What a section draws of its fill: the mesh, and along a seam the seam cells.
bool Drawn(const RoundTerrainSection& s, Vec2 p) {
    return Covers(s.mesh(), p) || (s.seamMesh() && Covers(*s.seamMesh(), p));
}

// The ground section of `band` under a band-local point, or null.
const RoundTerrainSection* GroundAt(const CourseSection& band, Vec2 p) {
    RoundTerrain* ground = band.groundLayer().terrain(Entities::NORMAL_GROUND);
    const RoundTerrainSection* s =
        ground ? ground->GetSection(static_cast<int>(p.x) / RoundTerrain::SECTION_WIDTH,
                                    static_cast<int>(p.y) / RoundTerrain::SECTION_HEIGHT)
               : nullptr;
    return s && s->borderMesh() ? s : nullptr;
}

class FightSeamTest : public testing::WorldFixture {
  protected:
    FightSeamTest() { Random::Global().InitState(3); }
};

TEST_F(FightSeamTest, RoadAcrossASeamIsDrawnWhole) {
    // A ground road up the middle of the whole model: columns 30 to 49.
    CourseModel m(80, 200);  // a start band, one middle band used four times, the boss band
    m.isFight = true;
    Fill(*m.groundLayer->ids, 30, 1, 49, 198, Entities::NORMAL_GROUND);
    Course* course = Course::Create(m);
    ASSERT_EQ(course->sections().size(), 5u);
    const CourseSection& start = *course->sections()[0];
    const CourseSection& band = *course->sections()[1];
    const CourseSection& last = *course->sections()[4];

    // The band's outermost rows are its cleared margin: rows 1 and 58 are
    // the last that hold terrain.
    struct Edge {
        const char* name;
        const CourseSection* section;
        float y;     // band-local, just inside the edge row's outer side
        float back;  // toward the band's inside
        bool open;
    };
    const Edge edges[] = {
        {"start band, top", &start, 58.95f, -1, true},
        {"middle band, bottom", &band, 1.05f, 1, true},
        {"middle band, top", &band, 58.95f, -1, true},
        {"last band, top (the end of the world)", &last, 58.95f, -1, false},
        {"start band, bottom (the course's start)", &start, 1.05f, 1, false},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        // The road's outer corners at the edge: filled when open, round when closed.
        for (Vec2 corner : {Vec2{30.05f, e.y}, Vec2{49.95f, e.y}}) {
            const RoundTerrainSection* s = GroundAt(*e.section, corner);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(Drawn(*s, corner), e.open);
            EXPECT_FALSE(Covers(s->mesh(), corner)) << "the collider keeps its round";
        }
        // Across the road's middle: a rim bar only where the road really ends.
        const Vec2 middle{40, e.y}, side{30.2f, e.y + 0.5f * e.back};
        const RoundTerrainSection* mid = GroundAt(*e.section, middle);
        ASSERT_NE(mid, nullptr);
        EXPECT_EQ(Covers(*mid->borderMesh(), middle), !e.open);
        EXPECT_TRUE(Drawn(*mid, middle));
        // The sides keep their rim.
        const RoundTerrainSection* edge = GroundAt(*e.section, side);
        ASSERT_NE(edge, nullptr);
        EXPECT_TRUE(Covers(*edge->borderMesh(), side));
    }
}

}  // namespace
}  // namespace dg
