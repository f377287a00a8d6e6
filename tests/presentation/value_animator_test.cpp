/*
 * Moves a value animator through fixed frames of 1/60 s and compares it with numbers known in
 * advance, then checks the easing curves against separately written formulas. The fixture first
 * runs a frame so the animator is idle; a test then queues movement with To, ToWithSpeed or Set
 * and runs frames before it reads the value. A timed step comes close to its target on its last
 * frame and lands exactly on the tick after, which explains the extra ticks in the frame counts.
 * The easing tests need no scene and go through tables of curves.
 */
#include "presentation/value_animator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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
    std::vector<float> v{0};  // v[i]: the value after i frames of 1/60 s
    for (int i = 1; i <= 18; ++i) {
        Frame();
        v.push_back(anim->value);
    }
    EXPECT_NEAR(v[9], 0.5f, 1e-5);  // 0.15 s
    // Half a cosine wave: a sixth of the way, (1 - cos 30 degrees) / 2.
    EXPECT_NEAR(v[3], 0.0669873f, 1e-5);
    // Frame 9 is the midpoint and was checked above, so the pairs run from 1 with 17 to 8 with 10.
    for (int i = 1; i < 9; ++i) EXPECT_NEAR(v[i] + v[18 - i], 1, 1e-5) << "frame " << i;
    EXPECT_NEAR(v[18], 1.0f, 1e-6);  // 0.3 s
    Frame();                         // one more tick: the step completes
    EXPECT_EQ(anim->value, 1.0f);
    EXPECT_TRUE(anim->isAnimating);
    // Landing on the target and going idle take separate ticks: isAnimating and the enabled state
    // drop one tick after completion.
    Frame();
    EXPECT_FALSE(anim->isAnimating);
    EXPECT_FALSE(anim->enabled());
}

TEST_F(Animator, DelayHoldsTheStartValue) {
    anim->To(1, 0.3f, true, 0.5f);
    Frames(30);  // exactly the delay
    EXPECT_EQ(anim->value, 0.0f);
    // Time is counted from the end of the delay: 9 frames are 0.15 s, half of 0.3 s, so the
    // symmetric curve stands at 0.5.
    Frames(9);
    EXPECT_NEAR(anim->value, 0.5f, 1e-4);
}

TEST_F(Animator, RestartingHalfwayStartsFromTheCurrentValue) {
    anim->To(1, 1.0f);
    Frames(30);
    float halfway = anim->value;
    EXPECT_NEAR(halfway, 0.5f, 1e-4);
    anim->To(0, 1.0f, true);
    // The new step starts from the value at this moment, about 0.5, not from the old target; half
    // the way down to 0 is then about 0.25.
    EXPECT_EQ(anim->lastValue, halfway);
    Frames(30);
    EXPECT_NEAR(anim->value, halfway / 2, 1e-4);
}

TEST_F(Animator, ToWithSpeedTakesDistanceOverSpeedOrOneSecond) {
    struct Case {
        float target, speed, seconds;
    };
    // The time is the distance without its sign over the speed: 10 at 5 takes 2 s, -3 at 6 takes
    // 0.5 s. Speed 0 gives no quotient and falls back to one second.
    for (Case c : {Case{10, 5, 2}, Case{10, 0, 1}, Case{-3, 6, 0.5f}}) {
        // Set and one tick bring the animator to rest at 0, so the next distance is measured from
        // 0.
        anim->Set(0);
        Frame();
        anim->ToWithSpeed(c.target, c.speed);
        // Adding a half rounds to the nearest frame before the cast cuts the fraction: 0.5 s gives
        // 30.5, cut to 30.
        int frames = static_cast<int>(c.seconds * 60 + 0.5f);
        Frames(frames - 1);
        EXPECT_NE(anim->value, c.target) << c.target << " at " << c.speed;
        // Two more make frames + 1 ticks, the last of which puts the value exactly on the target.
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
    // The seventh tick is the first past the delay, and with no duration to run it also finishes
    // the step.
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
        // On the third frame, halfway, Back::Out stands near 1.088. The flag gathers over the
        // frames because the curve is back near 1 by the last one.
        overshot |= anim->value > 1.0f;
    }
    EXPECT_TRUE(overshot);
    // Passing true replaces what is queued, here the step to 1 whose completing tick has not run
    // yet; false appends. That leaves two steps.
    anim->To(2, 0.1f, true);
    anim->To(3, 0.1f, false);
    EXPECT_EQ(anim->queued(), 2u);
    // First to 2, where it rests exactly for the tick the step ends, then on to 3.
    std::vector<float> values;
    for (int i = 0; i < 20; ++i) {
        Frame();
        values.push_back(anim->value);
    }
    // Exact comparison of floats works here because the completing tick sets the value to the
    // target itself.
    auto atTwo = std::find(values.begin(), values.end(), 2.0f);
    ASSERT_NE(atTwo, values.end()) << "the first step ends on its target";
    for (auto v = values.begin(); v != atTwo; ++v) EXPECT_LT(*v, 2.0f);
    for (auto v = atTwo; v != values.end(); ++v) EXPECT_GE(*v, 2.0f);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 3.0f);
}

// The published equations, written out on their own for t in 0..1 (start
// 0, change 1, duration 1), in closed form rather than in the shape of the
// code under test.
namespace penner {

using F = double (*)(double);
constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;

double Pow(double x, int n) {
    double r = 1;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}
template <int N>
double PowerIn(double t) {
    return Pow(t, N);
}
template <int N>
double PowerOut(double t) {
    return 1 - Pow(1 - t, N);
}
// The scale 2^(N-1) makes the halves meet: at t = 0.5 both give 0.5. For N = 3 and t = 0.25 the
// result is 4 * 0.015625 = 0.0625.
template <int N>
double PowerInOut(double t) {
    const double half = Pow(2, N - 1);
    return t < 0.5 ? half * Pow(t, N) : 1 - half * Pow(1 - t, N);
}

double SineIn(double t) {
    return 1 - std::cos(t * kPi / 2);
}
double SineOut(double t) {
    return std::sin(t * kPi / 2);
}
// This is the shape the animator follows by default: t = 1/6 gives the value expected for frame 3
// of the first test.
double SineInOut(double t) {
    return (1 - std::cos(kPi * t)) / 2;
}

double ExpoIn(double t) {
    // At t = 0 the power alone would give 2^-10, about 0.001, far more than the tolerance of 2e-5,
    // so the end is set by hand. ExpoOut has the same gap at t = 1.
    return t == 0 ? 0 : std::pow(2, 10 * (t - 1));
}
double ExpoOut(double t) {
    return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
}
double ExpoInOut(double t) {
    if (t == 0 || t == 1) return t;
    return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : 1 - std::pow(2, 10 - 20 * t) / 2;
}

double CircIn(double t) {
    return 1 - std::sqrt(1 - t * t);
}
double CircOut(double t) {
    return std::sqrt(1 - (t - 1) * (t - 1));
}
double CircInOut(double t) {
    return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                   : (1 + std::sqrt(1 - (2 * t - 2) * (2 * t - 2))) / 2;
}

// Negative until t = kBack / (kBack + 1), about 0.63: the curve first moves away from its target.
double BackIn(double t) {
    return t * t * ((kBack + 1) * t - kBack);
}
double BackOut(double t) {
    const double u = t - 1;
    return 1 + u * u * ((kBack + 1) * u + kBack);
}
double BackInOut(double t) {
    // Both halves run a Back curve at double speed and half height. u reaches 1 at the end of the
    // first and starts at -1 in the second, and both give 0.5 there.
    if (t < 0.5) {
        const double u = 2 * t;
        return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
    }
    const double u = 2 * t - 2;
    return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
}

// Amplitude 1; period 0.3 of the duration (0.45 for in-out); the phase
// shift is a quarter period.
double ElasticIn(double t) {
    // At t = 0 the formula would give about -0.0005 instead of 0, so the ends are returned
    // directly.
    if (t == 0 || t == 1) return t;
    const double p = 0.3, s = p / 4;
    return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p);
}
double ElasticOut(double t) {
    if (t == 0 || t == 1) return t;
    // The quarter-period shift starts the sine at -1, which cancels the + 1 and lets the curve
    // leave from 0.
    const double p = 0.3, s = p / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}
double ElasticInOut(double t) {
    if (t == 0 || t == 1) return t;
    const double p = 0.3 * 1.5, s = p / 4;
    const double u = 2 * t - 1;
    const double wave = std::sin((u - s) * 2 * kPi / p);
    return u < 0 ? -std::pow(2, 10 * u) * wave / 2 : std::pow(2, -10 * u) * wave / 2 + 1;
}

// Four arcs of one parabola, the later ones lifted so that they too end at 1. As d * d equals n,
// the first arc reaches 1 at t = 1 / d. t = 0.5 falls in the second: 7.5625 * (0.5 - 0.54545)^2 +
// 0.75 = 0.765625.
double BounceOut(double t) {
    const double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
    if (t < 2.5 / d) return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
    return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}
double BounceIn(double t) {
    // Time and value are both reversed, so t = 0.5 gives 1 - 0.765625 = 0.234375.
    return 1 - BounceOut(1 - t);
}
double BounceInOut(double t) {
    return t < 0.5 ? BounceIn(2 * t) / 2 : BounceOut(2 * t - 1) / 2 + 0.5;
}

}  // namespace penner

// Pairs a curve under test with its reference. The reference works in double, so its own rounding
// is negligible beside that of the float curve; the name goes into failure messages.
struct EasingRow {
    const char* name;
    float (*f)(float);
    penner::F reference;
};

const EasingRow kEasings[] = {
    {"Linear", Easing::Linear, [](double t) { return t; }},
    {"Quadratic.In", Easing::Quadratic::In, penner::PowerIn<2>},
    {"Quadratic.Out", Easing::Quadratic::Out, penner::PowerOut<2>},
    {"Quadratic.InOut", Easing::Quadratic::InOut, penner::PowerInOut<2>},
    {"Cubic.In", Easing::Cubic::In, penner::PowerIn<3>},
    {"Cubic.Out", Easing::Cubic::Out, penner::PowerOut<3>},
    {"Cubic.InOut", Easing::Cubic::InOut, penner::PowerInOut<3>},
    {"Quartic.In", Easing::Quartic::In, penner::PowerIn<4>},
    {"Quartic.Out", Easing::Quartic::Out, penner::PowerOut<4>},
    {"Quartic.InOut", Easing::Quartic::InOut, penner::PowerInOut<4>},
    {"Quintic.In", Easing::Quintic::In, penner::PowerIn<5>},
    {"Quintic.Out", Easing::Quintic::Out, penner::PowerOut<5>},
    {"Quintic.InOut", Easing::Quintic::InOut, penner::PowerInOut<5>},
    {"Sinusoidal.In", Easing::Sinusoidal::In, penner::SineIn},
    {"Sinusoidal.Out", Easing::Sinusoidal::Out, penner::SineOut},
    {"Sinusoidal.InOut", Easing::Sinusoidal::InOut, penner::SineInOut},
    {"Exponential.In", Easing::Exponential::In, penner::ExpoIn},
    {"Exponential.Out", Easing::Exponential::Out, penner::ExpoOut},
    {"Exponential.InOut", Easing::Exponential::InOut, penner::ExpoInOut},
    {"Circular.In", Easing::Circular::In, penner::CircIn},
    {"Circular.Out", Easing::Circular::Out, penner::CircOut},
    {"Circular.InOut", Easing::Circular::InOut, penner::CircInOut},
    {"Back.In", Easing::Back::In, penner::BackIn},
    {"Back.Out", Easing::Back::Out, penner::BackOut},
    {"Back.InOut", Easing::Back::InOut, penner::BackInOut},
    {"Elastic.In", Easing::Elastic::In, penner::ElasticIn},
    {"Elastic.Out", Easing::Elastic::Out, penner::ElasticOut},
    {"Elastic.InOut", Easing::Elastic::InOut, penner::ElasticInOut},
    {"Bounce.In", Easing::Bounce::In, penner::BounceIn},
    {"Bounce.Out", Easing::Bounce::Out, penner::BounceOut},
    {"Bounce.InOut", Easing::Bounce::InOut, penner::BounceInOut},
};

TEST(EasingTest, EveryFamilyFollowsThePublishedEquationsAtInnerPoints) {
    // Both ends, the middle, and each side of every bounce's break
    // (1 / 2.75, 2 / 2.75, 2.5 / 2.75) and of the in-out halves.
    const float ts[] = {0,     0.05f, 0.1f,  0.2f, 0.25f, 0.3f,  0.36f, 0.37f,
                        0.4f,  0.45f, 0.49f, 0.5f, 0.51f, 0.6f,  0.7f,  0.72f,
                        0.73f, 0.75f, 0.8f,  0.9f, 0.91f, 0.95f, 1};
    // The tolerance is absolute because many curves pass through 0, where a relative one would
    // leave no room.
    for (const EasingRow& row : kEasings)
        for (float t : ts) EXPECT_NEAR(row.f(t), row.reference(t), 2e-5) << row.name << " at " << t;
}

// Values worked out by hand, which pin the reference above as well.
TEST(EasingTest, HandWorkedValues) {
    struct Case {
        const char* name;
        float (*f)(float);
        float t;
        double expected;
    };
    const Case cases[] = {
        {"Quadratic.In", Easing::Quadratic::In, 0.5f, 0.25},
        {"Quadratic.Out", Easing::Quadratic::Out, 0.25f, 0.4375},
        {"Cubic.In", Easing::Cubic::In, 0.5f, 0.125},
        {"Cubic.InOut", Easing::Cubic::InOut, 0.25f, 0.0625},
        {"Quartic.Out", Easing::Quartic::Out, 0.5f, 0.9375},
        {"Quintic.In", Easing::Quintic::In, 0.5f, 0.03125},
        {"Quintic.InOut", Easing::Quintic::InOut, 1, 1},
        {"Sinusoidal.Out", Easing::Sinusoidal::Out, 1 / 3.0f, 0.5},
        {"Sinusoidal.InOut", Easing::Sinusoidal::InOut, 0.5f, 0.5},
        {"Circular.In", Easing::Circular::In, 0.6f, 0.2},
        {"Circular.InOut", Easing::Circular::InOut, 0.5f, 0.5},
        {"Exponential.In", Easing::Exponential::In, 0, 0},
        {"Exponential.In", Easing::Exponential::In, 0.5f, 0.03125},
        {"Exponential.Out", Easing::Exponential::Out, 0.5f, 0.96875},
        {"Exponential.Out", Easing::Exponential::Out, 1, 1},
        {"Back.In", Easing::Back::In, 0, 0},
        {"Back.In", Easing::Back::In, 0.5f, -0.0876975},
        {"Back.Out", Easing::Back::Out, 0.5f, 1.0876975},
        {"Back.Out", Easing::Back::Out, 1, 1},
        {"Bounce.In", Easing::Bounce::In, 0, 0},
        {"Bounce.Out", Easing::Bounce::Out, 0.5f, 0.765625},
        {"Bounce.In", Easing::Bounce::In, 0.5f, 0.234375},
        {"Bounce.Out", Easing::Bounce::Out, 1, 1},
        // A quarter period (0.075) past the start the wave crosses zero; at
        // half a period it peaks 2^-1.5 over the target.
        {"Elastic.Out", Easing::Elastic::Out, 0.075f, 1},
        {"Elastic.Out", Easing::Elastic::Out, 0.15f, 1.3535534},
        {"Elastic.In", Easing::Elastic::In, 0.85f, -0.3535534},
        {"Elastic.Out", Easing::Elastic::Out, 1, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.f(c.t), c.expected, 2e-5) << c.name << " at " << c.t;
}

}  // namespace
}  // namespace dg
