// The world a course builds into, section by section: what every terrain
// section draws (fill, rim and seam cells), what its collider holds and the
// platforms a run start makes. The reference figures were taken from the
// straightforward build (every band meshed on its own), so a faster build
// must come out bit for bit the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "course/course.h"
#include "course/course_layer.h"
#include "course/course_section.h"
#include "course/layer_tags.h"
#include "course/moving_platform.h"
#include "course/round_terrain.h"
#include "platform/layers.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/triangle_index.h"
#include "platform/random.h"
#include "world_support.h"

namespace dg {
namespace {

struct Fingerprint {
    size_t vertices = 0;      // drawn vertices of every terrain section
    size_t colliderTris = 0;  // flat triangles of the terrain colliders
    size_t platforms = 0;
    uint64_t hash = 1469598103934665603ull;  // positions, texture coordinates, triangles

    void Add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        Add(&v, sizeof v);
    }
    void Add(const Mesh* m) {
        if (!m) {
            Add(-1);
            return;
        }
        vertices += m->vertices.size();
        Add(m->vertices.size());
        for (const Vec3& v : m->vertices) Add(v.x), Add(v.y), Add(v.z);
        for (const Vec2& u : m->uv) Add(u.x), Add(u.y);
        Add(m->triangles.data(), m->triangles.size() * sizeof(uint32_t));
    }
    void Add(const CourseLayer& layer) {
        for (RoundTerrain* t : layer.terrains())
            for (RoundTerrainSection* s : t->sections()) {
                Add(t->id()), Add(s->x()), Add(s->y()), Add(s->isEmpty());
                Add(&s->mesh());
                Add(s->borderMesh());
                // A seam mesh that draws nothing is the same as none.
                const Mesh* seam = s->seamMesh();
                Add(seam && !seam->vertices.empty() ? seam : nullptr);
                Vec3 at = s->node().WorldPosition();
                Add(at.x), Add(at.y), Add(at.z);
                const size_t tris = s->collider()->index().triangleCount();
                colliderTris += tris;
                Add(tris), Add(s->collider()->blocking);
            }
        Add(layer.objects().size());
    }
};

Fingerprint Take(const CourseSection& section) {
    Fingerprint f;
    f.Add(section.groundLayer());
    f.Add(section.aboveLayer());
    for (Platform* p : section.platforms()) {
        ++f.platforms;
        Vec3 at = p->node().WorldPosition();
        f.Add(at.x), f.Add(at.y), f.Add(p->targetX()), f.Add(p->targetY());
        f.Add(*p->groundLayer());
        f.Add(*p->aboveLayer());
    }
    return f;
}

// Every kind of terrain cell: mixed kinds in blocks (rounded, bordered,
// directed and diagonal-cornered ones), holes that make inner corners,
// wall strips, objects, rails, and clamps on ground cut into bands by empty
// rows, so that a run start makes platforms that carry most of the course.
CourseModel Mixed(bool fight) {
    CourseModel m(80, 360);
    m.isFight = fight;
    const int kinds[] = {3, 4, 5, 8, 14, 22, 23, 24, 32, 33, 34, 35};
    auto& g = *m.groundLayer->ids;
    for (int x = 2; x < 78; ++x)
        for (int y = 1; y < 359; ++y)
            if ((x * 7 + y * 3) % 11 != 0) g(x, y) = kinds[((x / 7) + (y / 9)) % 12];
    for (int x = 0; x < 80; ++x)
        for (int y = 45; y < 360; y += 45) g(x, y) = 0;
    auto& a = *m.aboveLayer->ids;
    for (int x = 2; x < 78; x += 13)
        for (int y = 1; y < 359; ++y)
            if (y % 40 < 25) a(x, y) = Entities::WALL;
    for (int y = 30; y < 360; y += 58) a(44, y) = Entities::DOOR_1;
    for (int k = 0; k < 8; ++k) {
        int y = 20 + k * 45;
        for (int x = 5; x < 75; ++x) (*m.railLayer)(x, y) = Entities::RAIL_SEGMENT;
        (*m.railClamp)(40, y) = Entities::RAIL_CLAMP;
    }
    g(36, 5) = Entities::START;
    g(36, 300) = Entities::FINISH;
    return m;
}

class CourseBuildReferenceTest : public testing::WorldFixture {};

TEST_F(CourseBuildReferenceTest, BuiltWorldMatchesTheReference) {
    struct Row {
        size_t vertices, colliderTris, platforms;
        uint64_t hash;
    };
    struct Case {
        const char* name;
        bool fight;
        bool start;                 // run start: clamps become platforms
        std::vector<Row> sections;  // start band, middle bands, boss band
    };
    const std::vector<Case> cases = {
        {"fight course",
         true,
         false,
         {
             {108912, 47736, 0, 15844649789460113152ull},
             {108820, 47364, 0, 2579479453975659917ull},
             {107864, 47908, 0, 13404884545631151099ull},
             {111348, 48104, 0, 346919278797784654ull},
             {112873, 48460, 0, 673981153715842718ull},
             {107864, 47908, 0, 10719567902992501947ull},
             {112873, 48460, 0, 6237909068812284128ull},
             {111348, 48104, 0, 5095215466569406077ull},
             {108820, 47364, 0, 8968426761844639456ull},
             {107864, 47908, 0, 15569584033233081803ull},
             {108820, 47364, 0, 3070558192930004336ull},
             {111348, 48104, 0, 5975428849066378610ull},
             {112873, 48460, 0, 2413757164300748927ull},
             {112873, 48460, 0, 5990994010419033581ull},
             {107864, 47908, 0, 9989606533371217047ull},
             {108820, 47364, 0, 8774563331934196824ull},
             {110434, 48104, 0, 14567486925933094923ull},
             {103006, 46884, 0, 6788644891008054610ull},
         }},
        {"fight course at run start",
         true,
         true,
         {
             {109648, 47960, 1, 2411520613161176664ull},
             {108820, 47364, 1, 10265549076718552206ull},
             {106572, 48076, 2, 6113806747706107378ull},
             {109512, 48104, 2, 5498837422925854589ull},
             {112523, 48628, 1, 1726452637628296259ull},
             {106572, 48076, 2, 15094942884292369425ull},
             {112523, 48628, 1, 14760275078485517465ull},
             {109512, 48104, 2, 1411903548306596678ull},
             {108820, 47364, 1, 9530915276005338913ull},
             {106572, 48076, 2, 3666273488494254032ull},
             {108820, 47364, 1, 14562121045126976543ull},
             {109512, 48104, 2, 12854523810210456965ull},
             {112523, 48628, 1, 16555787388572071647ull},
             {112523, 48628, 1, 4987904120487941797ull},
             {106572, 48076, 2, 2158409065082136027ull},
             {108820, 47364, 1, 10786819745917611663ull},
             {109512, 48104, 2, 7056819432439880051ull},
             {103006, 46884, 1, 9803453029859764692ull},
         }},
        {"plain course at run start",
         false,
         true,
         {
             {661492, 294112, 8, 13849717801570780161ull},
         }},
    };
    for (const Case& c : cases) {
        Random::Global().InitState(11);
        Course* course = Course::Create(Mixed(c.fight));
        if (c.start) course->ClearEditorWidget();
        PhysicsWorld::For(*scene).SyncTransforms();
        std::vector<const CourseSection*> all(course->sections().begin(), course->sections().end());
        if (course->bossSection()) all.push_back(course->bossSection());
        EXPECT_EQ(all.size(), c.sections.size()) << c.name;
        std::string table;
        for (size_t i = 0; i < all.size(); ++i) {
            Fingerprint f = Take(*all[i]);
            table += "{" + std::to_string(f.vertices) + ", " + std::to_string(f.colliderTris) +
                     ", " + std::to_string(f.platforms) + ", " + std::to_string(f.hash) + "ull},\n";
            if (i >= c.sections.size()) continue;
            const Row& want = c.sections[i];
            EXPECT_EQ(f.vertices, want.vertices) << c.name << ", section " << i;
            EXPECT_EQ(f.colliderTris, want.colliderTris) << c.name << ", section " << i;
            EXPECT_EQ(f.platforms, want.platforms) << c.name << ", section " << i;
            EXPECT_EQ(f.hash, want.hash) << c.name << ", section " << i;
        }
        if (::testing::Test::HasFailure()) std::printf("%s:\n%s", c.name, table.c_str());
        course->Dispose();
        Frame();
    }
}

// The repeats of a band share what they were built from: erasing cells of one
// repeat (as the boss band's blast does to its band) must leave the drawing
// and the ground of every other repeat as they were.
TEST_F(CourseBuildReferenceTest, EditingOneRepeatLeavesTheOthersAlone) {
    CourseModel m(80, 200);  // a start band, one middle band used four times, the boss band
    m.isFight = true;
    testing::Fill(*m.groundLayer->ids, 10, 1, 69, 198, Entities::NORMAL_GROUND);
    testing::Fill(*m.aboveLayer->ids, 40, 1, 40, 198, Entities::WALL);
    Random::Global().InitState(3);
    Course* course = Course::Create(m);
    ASSERT_EQ(course->sections().size(), 5u);
    auto ground = [](const CourseSection* s) {
        return s->groundLayer().terrain(Entities::NORMAL_GROUND)->GetSection(1, 1);
    };
    std::vector<Mesh> fills, rims;
    for (size_t r = 1; r < 5; ++r) {
        fills.push_back(ground(course->sections()[r])->mesh());
        rims.push_back(*ground(course->sections()[r])->borderMesh());
    }
    PhysicsWorld& world = PhysicsWorld::For(*scene);
    world.SyncTransforms();
    CourseSection* edited = course->sections()[2];
    edited->Clear(25, 30, 3, Shape::SQUARE);
    world.SyncTransforms();
    const unsigned terrain = Layers::Mask(LayerTags::TERRAIN_LAYER);
    for (size_t r = 1; r < 5; ++r) {
        const CourseSection* s = course->sections()[r];
        const bool same = s != edited;
        EXPECT_EQ(ground(s)->mesh().vertices == fills[r - 1].vertices, same) << "repeat " << r;
        EXPECT_EQ(ground(s)->borderMesh()->vertices == rims[r - 1].vertices, same)
            << "repeat " << r;
        // The boss band hovers over some repeats: only this repeat's ground counts.
        auto onGround = [&](Vec2 local) {
            for (const PointHit& h : world.QueryPoint(Vec3(s->CourseToWorld(local), 0), terrain))
                if (h.collider->node().IsDescendantOf(&s->node())) return true;
            return false;
        };
        EXPECT_EQ(onGround({25.5f, 30.5f}), same) << "repeat " << r;
        EXPECT_TRUE(onGround({35.5f, 30.5f})) << "repeat " << r;
    }
    course->Dispose();
    Frame();
}

}  // namespace
}  // namespace dg
