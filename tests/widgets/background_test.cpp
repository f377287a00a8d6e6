/*
 * Tests the generated scenery from the bottom up: first the seed, the point sampling and a lone
 * island outline, then whole backgrounds built in a scene. The model's densities and size give the
 * seed, the seed drives the shared random source, and from that come cloud nodes and an island
 * mesh. The scene tests share a fixture that publishes its own asset table through a global
 * pointer and adds a main camera. Backgrounds are read straight after generation, and frames are
 * run only where movement or removal is tested.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/background_mesh.h"
#include "presentation/cloud.h"
#include "presentation/course_background.h"
#include "presentation/menu_background.h"
#include "presentation/point_convex_model.h"
#include "presentation/poisson_disc.h"
#include "presentation/presentation_content.h"
#include "services/assets.h"
#include "services/background_palette.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

TEST(BackgroundSeed, SumsTheThreeTruncatedProducts) {
    struct Case {
        BackgroundModel model;
        uint32_t seed;
    };
    // The weights are 1e9 for cloud density, 100 for island density and 1e5 for island size. In
    // the last row 0.019 * 100 and 0.000019 * 1e5 both come to 1.9; cut one by one they give 2,
    // while cutting the sum of 3.8 would give 3.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0u},
        {{0, 0.5f, 0.5f, 0.5f}, 50000u + 50u + 500000000u},
        {{3, 0, 1, 0}, 100u},                  // the palette plays no part
        {{0, 1, 0, 0}, 1000000000u},           // full cloud density
        {{0, 0, 0.019f, 0.000019f}, 1u + 1u},  // each product truncated on its own
    };
    for (const Case& c : cases) EXPECT_EQ(CourseBackground::Seed(c.model), c.seed);
    // Any density changes the seed.
    BackgroundModel base;
    // Walks the three fields through a pointer to member, changing one at a time from the same
    // base, so a field left out of the seed shows up by itself.
    for (float BackgroundModel::*field :
         {&BackgroundModel::cloudDensity, &BackgroundModel::islandDensity,
          &BackgroundModel::islandSize}) {
        BackgroundModel other = base;
        other.*field += 0.1f;
        EXPECT_NE(CourseBackground::Seed(other), CourseBackground::Seed(base));
    }
}

TEST(PoissonDisc, NoTwoSamplesCloserThanTheRadius) {
    for (float radius : {15.0f, 22.2f, 33.0f}) {
        Random random(7);
        auto samples = PoissonDiscSamples(random, 80, 600, radius);
        // Without a minimum count, an empty result would pass the pair checks below without
        // testing anything.
        ASSERT_GT(samples.size(), 10u) << radius;
        for (size_t i = 0; i < samples.size(); ++i) {
            const Vec2 p = samples[i];
            // The area is half open: 0 is a valid coordinate, 80 and 600 are not.
            EXPECT_TRUE(p.x >= 0 && p.x < 80 && p.y >= 0 && p.y < 600);
            for (size_t j = i + 1; j < samples.size(); ++j)
                ASSERT_GE(Distance(p, samples[j]), radius) << radius;
        }
    }
}

TEST(PoissonDisc, FillsTheAreaAndRepeatsForASeed) {
    Random a(3), b(3);
    auto first = PoissonDiscSamples(a, 80, 600, 15);
    auto second = PoissonDiscSamples(b, 80, 600, 15);
    // Exact equality, order included: two generators with the same seed must give the same points
    // in the same sequence.
    EXPECT_EQ(first, second);
    // Maximal: with 30 tries per sample no gap wider than 2 r is left, so
    // the count is near the packing bound (area / (r^2 * 2)).
    EXPECT_GT(first.size(), 80u * 600u / (15u * 15u * 4u));
}

TEST(IslandOutline, ClosesOnItselfWithinItsLengths) {
    // CreateRandom is handed no generator, so the shared one is seeded here to make the outlines
    // repeatable.
    Random::Global().InitState(11);
    for (float maxLength : {15.0f, 30.0f}) {
        PointConvexModel m = PointConvexModel::CreateRandom({5, 6}, maxLength);
        ASSERT_EQ(m.points().size(), 60u);
        // The last point repeats the first within rounding, so 60 points make 59 edges around a
        // closed outline.
        EXPECT_NEAR(m.points().front().x, m.points().back().x, 1e-3f);
        EXPECT_NEAR(m.points().front().y, m.points().back().y, 1e-3f);
        for (float l : m.lengths()) {
            // For a longest edge of 15 the allowed range is 6 to 15, for 30 it is 12 to 30, with a
            // little slack for float error.
            EXPECT_GE(l, 0.4f * maxLength - 1e-3f);
            EXPECT_LE(l, maxLength + 1e-3f);
        }
    }
}

// Puts a real palette and cloud template table behind Assets::assets, and a camera tagged as the
// main one in the scene, before a test generates anything.
class BackgroundTest : public testing::SceneFixture {
  protected:
    BackgroundTest() {
        RegisterPalettes(table);
        RegisterCloudTemplates(table);
        Assets::assets = &table;
        Node* cam = scene->CreateNode("Camera");
        cam->tag = "MainCamera";
        camera = cam->AddBehaviour<Camera>();
    }
    // Runs before the table member is destroyed, so the global never points at a dead table. The
    // scene goes later still, in the base destructor, so nothing torn down there may rely on the
    // assets.
    ~BackgroundTest() override { Assets::assets = nullptr; }

    // Each call adds another node to the scene and leaves earlier backgrounds in place, so a test
    // can hold several and compare them.
    CourseBackground* Make(const BackgroundModel& model) {
        auto* bg = scene->CreateNode("Background")->AddBehaviour<CourseBackground>();
        bg->Generate(model);
        return bg;
    }
    // Folds a cloud's scale into z, so one exact vector comparison covers both place and size.
    // Reading z back as the scale alone needs clouds whose own local z is 0.
    static std::vector<Vec3> CloudPlaces(const CourseBackground& bg) {
        std::vector<Vec3> out;
        for (auto& c : bg.node().children())
            if (c->GetBehaviour<Cloud>())
                out.push_back(c->localPosition + Vec3(0, 0, c->localScale.x));
        return out;
    }

    Assets table;
    Camera* camera = nullptr;
};

TEST_F(BackgroundTest, TheSameModelGivesTheSamePicture) {
    BackgroundModel model{1, 0.6f, 0.8f, 0.4f};
    CourseBackground* a = Make(model);
    // Leaves the shared generator in an unrelated state, so the second picture can match only if
    // Generate seeds it again from the model.
    Random::Global().InitState(999);  // whatever ran in between
    CourseBackground* b = Make(model);
    EXPECT_EQ(CloudPlaces(*a), CloudPlaces(*b));
    EXPECT_EQ(a->islands()->vertices(), b->islands()->vertices());
    EXPECT_EQ(a->islands()->triangles(), b->islands()->triangles());
    EXPECT_FALSE(CloudPlaces(*a).empty());

    BackgroundModel other = model;
    // A step of 0.01 in size moves the seed by about 1000, so the islands change as well as their
    // scale.
    other.islandSize = 0.41f;
    EXPECT_NE(Make(other)->islands()->vertices(), a->islands()->vertices());
}

TEST_F(BackgroundTest, DensitiesDecideHowManyCloudsAndIslands) {
    struct Case {
        BackgroundModel model;
        bool clouds, islands;
    };
    // The size stays at 0.5 throughout, so a missing island can only come from its density.
    const Case cases[] = {{{0, 0, 0, 0.5f}, false, false},
                          {{0, 0, 1, 0.5f}, false, true},
                          {{0, 1, 0, 0.5f}, true, false}};
    for (const Case& c : cases) {
        CourseBackground* bg = Make(c.model);
        EXPECT_EQ(!CloudPlaces(*bg).empty(), c.clouds);
        EXPECT_EQ(!bg->islands()->circles().empty(), c.islands);
        EXPECT_EQ(!bg->islands()->vertices().empty(), c.islands);
    }
}

TEST_F(BackgroundTest, FullCloudDensityKeepsEverySampleAtSpacingOne) {
    CourseBackground* bg = Make({0, 1, 0, 0.5f});
    EXPECT_FLOAT_EQ(CourseBackground::CloudSpacing(1), 1);
    // Replays the cloud sampling from the same seed. The counts agree only while that sampling is
    // the first thing Generate draws after seeding, with the same area and radius.
    Random::Global().InitState(CourseBackground::Seed({0, 1, 0, 0.5f}));
    size_t samples = PoissonDiscSamples(Random::Global(), 80, 600, 15).size();
    auto clouds = CloudPlaces(*bg);
    EXPECT_EQ(clouds.size(), samples);
    for (const Vec3& c : clouds) {
        EXPECT_GE(c.z, 1);  // scale: spacing 1 times [1, 2]
        EXPECT_LE(c.z, 2);
    }
}

TEST_F(BackgroundTest, IslandsKeepApartAndAimForThirty) {
    CourseBackground* bg = Make({0, 0.5f, 1, 0.5f});
    const auto& circles = bg->islands()->circles();
    EXPECT_LE(circles.size(), 30u);
    EXPECT_GT(circles.size(), 5u);
    // Circles may not even touch: radii of 10 and 8 need centres more than 18 apart.
    for (size_t i = 0; i < circles.size(); ++i)
        for (size_t j = i + 1; j < circles.size(); ++j)
            EXPECT_GT(Distance(circles[i].position, circles[j].position),
                      circles[i].radius + circles[j].radius);
    // Two fans of 61 vertices and 59 triangles per island.
    EXPECT_EQ(bg->islands()->vertices().size(), circles.size() * 122);
    // These are indices, three to a triangle: 10 islands have 1220 vertices and 3540 indices.
    EXPECT_EQ(bg->islands()->triangles().size(), circles.size() * 118 * 3);
}

TEST_F(BackgroundTest, TheBeachPokesOutBeyondTheGround) {
    CourseBackground* bg = Make({0, 0, 0.1f, 0.5f});
    const auto& v = bg->islands()->vertices();
    ASSERT_GE(v.size(), 122u);
    Vec2 center = v[0].xy();
    // An island's block holds the sand centre at 0, the sand rim at 1 to 60, the ground centre at
    // 61 and the ground rim at 62 to 121. Rim points with the same i lie on the same spoke, so
    // their distances from the centre can be subtracted.
    for (int i = 1; i <= 60; ++i) {
        Vec2 sand = v[i].xy() - center, ground = v[61 + i].xy() - center;
        EXPECT_NEAR(sand.Length() - ground.Length(), 1.3f, 1e-3f);
    }
    EXPECT_EQ(bg->islands()->colors()[0], table.palettes[0].sandColor);
    EXPECT_EQ(bg->islands()->colors()[61], table.palettes[0].groundColor);
}

TEST_F(BackgroundTest, TheDrawnIslandsCoverWhatTheFansDoAndEachPlaceOnce) {
    // What is drawn is the beach as a ring around the grass: together the
    // same area as the sand fans, none of it twice, the grass as modelled.
    auto area = [](const std::vector<Vec3>& v, const std::vector<uint32_t>& t, size_t from,
                   size_t to) {
        double sum = 0;
        for (size_t k = from; k < to; k += 3) {
            Vec2 a = v[t[k]].xy(), b = v[t[k + 1]].xy(), c = v[t[k + 2]].xy();
            // Half the cross product of two edges; the absolute value makes winding irrelevant.
            // Corners (0,0), (2,0) and (0,3) give |2 * 3 - 0 * 0| / 2 = 3.
            sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
        return sum;
    };
    for (float size : {0.5f, 1.0f, 1e-3f}) {
        const BackgroundMesh* islands = Make({0, 0.5f, 1, size})->islands();
        const auto& mv = islands->vertices();
        const auto& mt = islands->triangles();
        // In the model the grass fan lies on top of the sand fan, so the sand area already
        // includes the grass. With sand 100 and grass 80, the drawn ring must be 20.
        double sand = 0, grass = 0;
        for (size_t k = 0; k < mt.size(); k += 3)
            (islands->colors()[mt[k]] == table.palettes[0].sandColor ? sand : grass) +=
                area(mv, mt, k, k + 3);
        const Mesh& drawn = *islands->islandNode()->GetBehaviour<MeshRenderer>()->mesh;
        ASSERT_TRUE(drawn.Valid());
        double beach = 0, top = 0;
        for (size_t k = 0; k < drawn.triangles.size(); k += 3) {
            // The first corner's colour decides which sum a triangle joins, which is why the other
            // two corners must match it.
            const Color c = drawn.colors[drawn.triangles[k]];
            for (int j = 1; j < 3; ++j)
                ASSERT_EQ(drawn.colors[drawn.triangles[k + j]], c) << "one colour a triangle";
            (c == table.palettes[0].sandColor ? beach : top) +=
                area(drawn.vertices, drawn.triangles, k, k + 3);
        }
        // The tolerance grows with the area, and the small constant keeps it above zero when the
        // grass nearly vanishes at size 1e-3.
        EXPECT_NEAR(top, grass, 1e-6 * grass + 1e-9) << size;
        EXPECT_NEAR(beach + top, sand, 1e-5 * sand + 1e-9) << size;
    }
}

TEST_F(BackgroundTest, IslandsOfNoSizeAreSkippedNotBrokenIntoNaN) {
    // Size 0: every island is a point with no outline; none is drawn.
    const BackgroundMesh* none = Make({0, 0.5f, 1, 0})->islands();
    // The circles are still placed at size 0, so the empty mesh comes from skipping them and not
    // from having no islands.
    ASSERT_FALSE(none->circles().empty());
    for (const auto& c : none->circles()) EXPECT_EQ(c.radius, 0);
    EXPECT_TRUE(none->vertices().empty());
    EXPECT_TRUE(none->colors().empty());
    EXPECT_TRUE(none->triangles().empty());
    // The smallest size above it still draws every island whole, with
    // finite points all within its beach of its centre.
    const BackgroundMesh* tiny = Make({0, 0.5f, 1, 1e-4f})->islands();
    const auto& circles = tiny->circles();
    const auto& v = tiny->vertices();
    ASSERT_FALSE(circles.empty());
    ASSERT_EQ(v.size(), circles.size() * 122);
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y)) << "vertex " << i;
        // Vertices follow the order of the circles, 122 to each, so vertex 130 belongs to circle
        // 1. The limit is the beach width of 1.3 plus slack for the tiny outline inside it.
        EXPECT_LE(Distance(v[i].xy(), circles[i / 122].position), 1.3f + 0.01f) << "vertex " << i;
    }
}

TEST_F(BackgroundTest, PaletteIndexIsClampedToTheTable) {
    struct Case {
        int palette;
        size_t used;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {2, 2}, {4, 4}, {40, 4}};
    for (const Case& c : cases) {
        BackgroundModel m{c.palette, 0.5f, 0.5f, 0.5f};
        // Compares addresses, so PaletteFor must return a reference into the table; a copy with
        // equal colours would fail.
        EXPECT_EQ(&CourseBackground::PaletteFor(m), &table.palettes[c.used]) << c.palette;
        Make(m);
        // Generating also sets the camera's clear colour to the palette's water, with no frame
        // needed.
        EXPECT_EQ(camera->clearColor, table.palettes[c.used].waterColor) << c.palette;
    }
}

TEST_F(BackgroundTest, CloudsDriftUpEachPhysicsStep) {
    CourseBackground* bg = Make({0, 1, 0, 0.5f});
    Node* cloud = nullptr;
    for (auto& c : bg->node().children())
        if (c->GetBehaviour<Cloud>()) cloud = c.get();
    ASSERT_NE(cloud, nullptr);
    float y = cloud->localPosition.y;
    // One second of game clock is about 50 fixed steps of 0.02 s, so the drift should add up to
    // the speed in units per second.
    Run(1.0);
    EXPECT_NEAR(cloud->localPosition.y - y, Cloud::MOVE_SPEED, 0.02f);
}

TEST_F(BackgroundTest, ParallaxFollowsThreeQuartersOfTheCamera) {
    CourseBackground* bg = Make({0, 0, 0, 0.5f});
    // A depth unlike the camera's -10 shows that z is left alone while x and y follow: 40 * 0.75 =
    // 30 and 100 * 0.75 = 75.
    bg->node().localPosition.z = 3;
    camera->node().localPosition = {40, 100, -10};
    bg->LateUpdate();
    EXPECT_EQ(bg->node().WorldPosition(), Vec3(30, 75, 3));
}

TEST_F(BackgroundTest, MenuBackgroundIsShownOnceAndHiddenSafely) {
    MenuBackground::Hide();  // nothing to hide
    MenuBackground::Show();
    CourseBackground* first = MenuBackground::current();
    ASSERT_NE(first, nullptr);
    MenuBackground::Show();
    EXPECT_EQ(MenuBackground::current(), first);
    EXPECT_EQ(scene->FindAll<CourseBackground>().size(), 1u);
    EXPECT_FLOAT_EQ(camera->orthographicSize, MenuBackground::CAMERA_HALF_HEIGHT);
    MenuBackground::Hide();
    // A destroyed node is deleted only at the end of a frame, so one is run before looking for
    // leftovers.
    Frame();
    EXPECT_EQ(MenuBackground::current(), nullptr);
    EXPECT_TRUE(scene->FindAll<CourseBackground>().empty());
}

}  // namespace
}  // namespace dg
