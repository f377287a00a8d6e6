/*
 * Runs particle systems for set times and checks repeatability, the life of a burst, gravity and
 * the particle cap. Motion is read from the vertices a system submits, since that is where the
 * positions become visible. A fixed seed makes the random speeds repeatable.
 */
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include "platform/render/draw_list.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

class ParticlesTest : public testing::SceneFixture {
  protected:
    ParticleSystem* Make(uint32_t seed) {
        auto* p = scene->CreateNode("Particles")->AddBehaviour<ParticleSystem>();
        p->SetSeed(seed);
        p->burstCount = 20;
        p->emissionRate = 30;
        p->speedMin = 1;
        p->speedMax = 3;
        return p;
    }
    static std::vector<float> Positions(ParticleSystem* p) {
        DrawList list;
        p->Submit(list);
        std::vector<float> out;
        // Folds x and y into one number so that whole flights compare as plain vectors.
        for (const DrawVertex& v : list.vertices()) out.push_back(v.x + 1000 * v.y);
        return out;
    }
};

TEST_F(ParticlesTest, SameSeedSameFlight) {
    ParticleSystem* a = Make(42);
    ParticleSystem* b = Make(42);
    ParticleSystem* c = Make(43);
    Frames(30);
    EXPECT_EQ(Positions(a), Positions(b));
    EXPECT_NE(Positions(a), Positions(c));
}

TEST_F(ParticlesTest, BurstThenSteadyEmissionThenExpiry) {
    ParticleSystem* p = Make(1);
    p->loop = false;
    p->duration = 0.5f;
    p->lifetimeMin = p->lifetimeMax = 0.25f;
    Frame();  // start: the burst
    EXPECT_TRUE(p->isPlaying());
    EXPECT_GE(p->particleCount(), 20);
    // After 0.3 s the 0.25 s lifetime of the burst is over. At 30 a second, about 7 or 8 later
    // particles are alive at once.
    Run(0.3);  // the burst has died; emission keeps a few alive
    EXPECT_GT(p->particleCount(), 0);
    EXPECT_LT(p->particleCount(), 20);
    // By 0.9 s both the 0.5 s cycle and the last 0.25 s lifetime are past.
    Run(0.6);  // the cycle ended without looping, the last ones expired
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->running());
}

TEST_F(ParticlesTest, GravityPullsAndTheCapHolds) {
    ParticleSystem* p = Make(3);
    p->emissionRate = 0;
    p->burstCount = 50;
    p->maxParticles = 10;
    p->speedMin = p->speedMax = 0;
    p->gravity = {0, -10};
    // With size 0 the corners of a particle fall together on its position, so any vertex gives its
    // height.
    p->startSize = p->endSize = 0;
    p->playOnStart = false;
    Frame();
    EXPECT_EQ(p->particleCount(), 0);
    p->Play();
    EXPECT_EQ(p->particleCount(), 10);
    p->Simulate(0.5f);
    DrawList list;
    p->Submit(list);
    // The speed changes before the move: -10 * 0.5 = -5, then -5 * 0.5 = -2.5. Exact free fall
    // would give -1.25, so this pins the order of the two updates.
    EXPECT_NEAR(list.vertices()[0].y, -2.5f, 1e-4);  // v = -5 after half a second
    p->Stop(true);
    EXPECT_EQ(p->particleCount(), 0);
}

}  // namespace
}  // namespace dg
