/*
 * Follows a halo from its creation at zero scale, through the growth and fade driven by elapsed
 * time over DURATION, to its removal from the scene. A halo counts from its first tick, so the
 * timed tests run one Frame, read the clock as `start` and step on from there with RunTo. The last
 * two tests check that Create goes through the asset table's template and that the beaten boss
 * makes halos of the right kind and place.
 */
#include "course/halo_effect.h"

#include <gtest/gtest.h>

#include "course/course.h"
#include "course/course_section.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/textures.h"
#include "platform/scene.h"
#include "world_support.h"

namespace dg {
namespace {

using testing::Fill;

// RunTo takes a time since `start`, not a step, so repeated calls need growing `seconds`, and each
// runs only what remains.
class HaloEffectTest : public testing::WorldFixture {
  protected:
    // Halos still in the scene.
    size_t Halos() const { return scene->FindAll<HaloEffect>().size(); }
    // Runs until `seconds` after the halo's start (its first tick).
    void RunTo(double start, double seconds) { Run(start + seconds - GameClock::TimePrecise()); }
};

TEST_F(HaloEffectTest, StartsAsAnInvisibleRingAtTheHaloDepth) {
    HaloEffect* h = HaloEffect::Create({12, 34}, Color{1, 0, 0, 1}, 20, true);
    ASSERT_TRUE(h);
    Node& n = h->node();
    EXPECT_EQ(n.WorldPosition(), Vec3(12, 34, -2.5f));
    EXPECT_EQ(n.localScale, Vec3(0, 0, 0));
    ASSERT_TRUE(h->sprite);
    EXPECT_EQ(h->sprite->texture, Textures::Load("ring"));
    EXPECT_EQ(&h->sprite->node(), &n);
}

TEST_F(HaloEffectTest, GrowsOutwardFadingAfterItsFirstThird) {
    HaloEffect* h = HaloEffect::Create({0, 0}, Color{0.2f, 0.4f, 0.6f, 1}, 20, true);
    Frame();
    const double start = GameClock::TimePrecise();
    // Alpha is 1.5 - 1.5p, capped at 1: p 0.2 gives 1.2 and so 1, 0.5 gives 0.75, 0.9 gives 0.15.
    // The cap ends at p = 1/3.
    struct Sample {
        float p, alpha;
    } samples[] = {{0.2f, 1}, {0.5f, 0.75f}, {0.9f, 0.15f}};
    for (const Sample& s : samples) {
        RunTo(start, s.p * HaloEffect::DURATION);
        // Frames need not land exactly on the requested time, so the tight checks use the progress
        // really reached.
        float p = static_cast<float>((GameClock::TimePrecise() - start) / HaloEffect::DURATION);
        EXPECT_NEAR(h->node().localScale.x, 20 * p, 1e-3f) << s.p;
        EXPECT_EQ(h->node().localScale.x, h->node().localScale.y);
        EXPECT_NEAR(h->sprite->color.a, std::min(1.5f - 1.5f * p, 1.0f), 1e-3f) << s.p;
        EXPECT_NEAR(h->sprite->color.a, s.alpha, 0.05f) << s.p;
        EXPECT_FLOAT_EQ(h->sprite->color.g, 0.4f);
    }
}

TEST_F(HaloEffectTest, InwardShrinksFromItsRadius) {
    HaloEffect* h = HaloEffect::Create({0, 0}, Color{1, 1, 1, 1}, 18, false);
    Frame();
    const double start = GameClock::TimePrecise();
    EXPECT_NEAR(h->node().localScale.x, 18, 1e-3f);
    RunTo(start, 0.5 * HaloEffect::DURATION);
    float p = static_cast<float>((GameClock::TimePrecise() - start) / HaloEffect::DURATION);
    EXPECT_NEAR(h->node().localScale.x, 18 * (1 - p), 1e-3f);
}

TEST_F(HaloEffectTest, EndsAfterItsDuration) {
    for (float radius : {20.0f, 0.0f}) {  // one of radius 0 is invisible but ends all the same
        HaloEffect::Create({0, 0}, Color{1, 1, 1, 1}, radius, true);
        Frame();
        const double start = GameClock::TimePrecise();
        // 0.6 and 0.7 seconds bracket the lifetime: still there at the first, gone by the second.
        RunTo(start, 0.6);
        EXPECT_EQ(Halos(), 1u) << radius;
        if (radius == 0) {
            for (HaloEffect* h : scene->FindAll<HaloEffect>()) EXPECT_EQ(h->node().localScale.x, 0);
        }
        RunTo(start, 0.7);
        EXPECT_EQ(Halos(), 0u) << radius;
    }
}

TEST_F(HaloEffectTest, IsMadeFromTheAssetTablesTemplate) {
    ASSERT_TRUE(Assets::assets && Assets::assets->halo);
    // A copy, since the new template's builder calls the old one after the table entry has been
    // replaced.
    Template kept = Assets::assets->halo;
    Assets::assets->halo = {"Marked halo", [kept](Node& root) {
                                kept.build(root);
                                root.tag = "marked";
                            }};
    HaloEffect* h = HaloEffect::Create({0, 0}, Color{1, 1, 1, 1}, 20, true);
    // Put back before the ASSERT, which returns on failure and would leave the marked template for
    // later tests.
    Assets::assets->halo = kept;
    ASSERT_TRUE(h);
    EXPECT_EQ(h->node().tag, "marked");
}

TEST_F(HaloEffectTest, TheBeatenBossBlowsApartInWhiteOutwardHalos) {
    CourseModel m(80, 360);
    m.isFight = true;
    Fill(*m.groundLayer->ids, 2, 301, 77, 358, Entities::BOSS_GROUND);
    Course* course = Course::Create(m);
    course->BossDestructionAnimation();
    // Shorter than a halo's life, so those made in this time can still be found.
    Run(0.2);
    auto halos = scene->FindAll<HaloEffect>();
    ASSERT_FALSE(halos.empty());
    Vec3 band = course->bossSection()->node().WorldPosition();
    for (HaloEffect* h : halos) {
        EXPECT_TRUE(h->node().IsDescendantOf(&course->node())) << "goes with the course";
        EXPECT_FLOAT_EQ(h->node().WorldPosition().z, -2.5f);
        // Taking off the band's position gives band-local cells, which must lie within the boss
        // band.
        Vec2 cell = h->node().WorldPosition().xy() - band.xy();
        EXPECT_GE(cell.x, 0);
        EXPECT_LT(cell.x, 80);
        EXPECT_GE(cell.y, 0);
        EXPECT_LT(cell.y, Course::FIGHT_BOSS_SIZE);
        EXPECT_TRUE(h->outward());
        EXPECT_EQ(h->radius(), HaloEffect::PLEASANT_RADIUS);
        EXPECT_EQ(h->color(), (Color{1, 1, 1, 1}));
    }
}

}  // namespace
}  // namespace dg
