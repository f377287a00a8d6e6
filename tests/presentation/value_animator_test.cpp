#include "presentation/value_animator.h"

#include <gtest/gtest.h>

#include "platform/game_clock.h"
#include "presentation/easing.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

class Animator : public testing::SceneFixture {
  protected:
    ValueAnimator* anim = ValueAnimator::Create(*scene->CreateNode("n"));
    void SetUp() override { Frame(); }  // the animator is created and idle
};

TEST_F(Animator, DefaultCurveIsSymmetricAndEndsExactlyOnTarget) {
    anim->To(1, 0.3f);
    Frames(9);  // 0.15 s
    EXPECT_NEAR(anim->value, 0.5f, 1e-5);
    Frames(9);  // 0.3 s
    EXPECT_NEAR(anim->value, 1.0f, 1e-6);
    Frame();  // one more tick: the step completes
    EXPECT_EQ(anim->value, 1.0f);
    EXPECT_TRUE(anim->isAnimating);
    Frame();
    EXPECT_FALSE(anim->isAnimating);
    EXPECT_FALSE(anim->enabled());
}

TEST_F(Animator, DelayHoldsTheStartValue) {
    anim->To(1, 0.3f, true, 0.5f);
    Frames(30);  // exactly the delay
    EXPECT_EQ(anim->value, 0.0f);
    Frames(9);
    EXPECT_NEAR(anim->value, 0.5f, 1e-4);
}

TEST_F(Animator, RestartingHalfwayStartsFromTheCurrentValue) {
    anim->To(1, 1.0f);
    Frames(30);
    float halfway = anim->value;
    EXPECT_NEAR(halfway, 0.5f, 1e-4);
    anim->To(0, 1.0f, true);
    EXPECT_EQ(anim->lastValue, halfway);
    Frames(30);
    EXPECT_NEAR(anim->value, halfway / 2, 1e-4);
}

TEST_F(Animator, ToWithSpeedTakesDistanceOverSpeedOrOneSecond) {
    struct Case {
        float target, speed, seconds;
    };
    for (Case c : {Case{10, 5, 2}, Case{10, 0, 1}, Case{-3, 6, 0.5f}}) {
        anim->Set(0);
        Frame();
        anim->ToWithSpeed(c.target, c.speed);
        int frames = static_cast<int>(c.seconds * 60 + 0.5f);
        Frames(frames - 1);
        EXPECT_NE(anim->value, c.target) << c.target << " at " << c.speed;
        Frames(2);
        EXPECT_EQ(anim->value, c.target) << c.target << " at " << c.speed;
    }
}

TEST_F(Animator, ZeroTimeCompletesInTheFirstTickAfterItsDelay) {
    anim->To(4, 0);
    Frame();
    EXPECT_EQ(anim->value, 4.0f);
    anim->To(8, 0, true, 0.1f);
    Frames(6);  // exactly 0.1 s: still waiting
    EXPECT_EQ(anim->value, 4.0f);
    Frame();
    EXPECT_EQ(anim->value, 8.0f);
}

TEST_F(Animator, SetJumpsAndStopsAfterOneTick) {
    anim->Set(0.7f);
    EXPECT_EQ(anim->value, 0.7f);
    EXPECT_TRUE(anim->isAnimating);
    Frame();
    EXPECT_FALSE(anim->isAnimating);
    EXPECT_EQ(anim->value, 0.7f);
}

TEST_F(Animator, QueuedStepsRunInOrderAndOvershootIsNotClamped) {
    anim->To(1, 0.1f, true, 0, Easing::Back::Out);
    bool overshot = false;
    for (int i = 0; i < 6; ++i) {
        Frame();
        overshot |= anim->value > 1.0f;
    }
    EXPECT_TRUE(overshot);
    anim->To(2, 0.1f, true);
    anim->To(3, 0.1f, false);
    EXPECT_EQ(anim->queued(), 2u);
    Frames(20);
    EXPECT_EQ(anim->value, 3.0f);
}

TEST(EasingTest, PublishedEndpointsAndValues) {
    struct Case {
        const char* name;
        float (*f)(float);
        float k, expected;
    };
    const Case cases[] = {
        {"Exponential.In 0", Easing::Exponential::In, 0, 0},
        {"Exponential.In 1", Easing::Exponential::In, 1, 1},
        {"Exponential.In 0.5", Easing::Exponential::In, 0.5f, 0.03125f},
        {"Exponential.Out 1", Easing::Exponential::Out, 1, 1},
        {"Exponential.Out 0.5", Easing::Exponential::Out, 0.5f, 1 - 0.03125f},
        {"Quadratic.InOut 0.5", Easing::Quadratic::InOut, 0.5f, 0.5f},
        {"Cubic.In 0.5", Easing::Cubic::In, 0.5f, 0.125f},
        {"Sinusoidal.InOut 0.5", Easing::Sinusoidal::InOut, 0.5f, 0.5f},
        {"Bounce.Out 1", Easing::Bounce::Out, 1, 1},
        {"Bounce.In 0", Easing::Bounce::In, 0, 0},
        {"Elastic.Out 1", Easing::Elastic::Out, 1, 1},
        {"Back.In 0", Easing::Back::In, 0, 0},
        {"Back.Out 1", Easing::Back::Out, 1, 1},
        {"Circular.InOut 0.5", Easing::Circular::InOut, 0.5f, 0.5f},
        {"Quintic.InOut 1", Easing::Quintic::InOut, 1, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.f(c.k), c.expected, 1e-5) << c.name;
}

}  // namespace
}  // namespace dg
