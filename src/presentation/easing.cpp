/*
 * Computes easing curves as stateless functions of progress that run from 0 at k = 0 to 1 at k =
 * 1, up to rounding. In forms start gently, Out forms settle gently, and InOut does one after the
 * other around the middle. Nothing clamps k, and Elastic and Back leave the range 0..1 on the way,
 * so callers must keep k in range and accept overshoot.
 */
#include "presentation/easing.h"

#include <cmath>

namespace dg {

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

float Easing::Quadratic::In(float k) {
    return k * k;
}
float Easing::Quadratic::Out(float k) {
    return k * (2 - k);
}
float Easing::Quadratic::InOut(float k) {
    // The test doubles k in place, so both branches work on the doubled value. k = 0.25 becomes
    // 0.5 and gives 0.125; k = 0.75 becomes 1.5, then 0.5 after the shift, and gives 0.875.
    if ((k *= 2) < 1) return 0.5f * k * k;
    k -= 1;
    return -0.5f * (k * (k - 2) - 1);
}

float Easing::Cubic::In(float k) {
    return k * k * k;
}
float Easing::Cubic::Out(float k) {
    k -= 1;
    return k * k * k + 1;
}
float Easing::Cubic::InOut(float k) {
    if ((k *= 2) < 1) return 0.5f * k * k * k;
    // The second half now runs from -1 to 0, where the cube rises to 0: k = 0.75 becomes -0.5 and
    // gives 0.9375.
    k -= 2;
    return 0.5f * (k * k * k + 2);
}

float Easing::Quartic::In(float k) {
    return k * k * k * k;
}
float Easing::Quartic::Out(float k) {
    k -= 1;
    // An even power loses the sign of k, so it is subtracted from 1 where the cubic and quintic
    // forms add.
    return 1 - k * k * k * k;
}
float Easing::Quartic::InOut(float k) {
    if ((k *= 2) < 1) return 0.5f * k * k * k * k;
    k -= 2;
    return -0.5f * (k * k * k * k - 2);
}

float Easing::Quintic::In(float k) {
    return k * k * k * k * k;
}
float Easing::Quintic::Out(float k) {
    k -= 1;
    return k * k * k * k * k + 1;
}
float Easing::Quintic::InOut(float k) {
    if ((k *= 2) < 1) return 0.5f * k * k * k * k * k;
    k -= 2;
    return 0.5f * (k * k * k * k * k + 2);
}

float Easing::Sinusoidal::In(float k) {
    return 1 - std::cos(k * kPi / 2);
}
float Easing::Sinusoidal::Out(float k) {
    return std::sin(k * kPi / 2);
}
float Easing::Sinusoidal::InOut(float k) {
    return 0.5f * (1 - std::cos(kPi * k));
}

float Easing::Exponential::In(float k) {
    // The power is still 1/1024 at k = 0, so the exact end needs its own case; Out and InOut do
    // the same.
    return k == 0 ? 0 : std::pow(1024.0f, k - 1);
}
float Easing::Exponential::Out(float k) {
    return k == 1 ? 1 : 1 - std::pow(2.0f, -10 * k);
}
float Easing::Exponential::InOut(float k) {
    if (k == 0) return 0;
    if (k == 1) return 1;
    if ((k *= 2) < 1) return 0.5f * std::pow(1024.0f, k - 1);
    return 0.5f * (-std::pow(2.0f, -10 * (k - 1)) + 2);
}

float Easing::Circular::In(float k) {
    // Beyond 1 the root's argument turns negative and the result is NaN.
    return 1 - std::sqrt(1 - k * k);
}
float Easing::Circular::Out(float k) {
    k -= 1;
    return std::sqrt(1 - k * k);
}
float Easing::Circular::InOut(float k) {
    if ((k *= 2) < 1) return -0.5f * (std::sqrt(1 - k * k) - 1);
    k -= 2;
    return 0.5f * (std::sqrt(1 - k * k) + 1);
}

// Amplitude 1 and a period of 0.3 of the move (0.45 for in-out), the wave
// shifted by a quarter period so that it meets the ends.
namespace {
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticInOutPeriod = kElasticPeriod * 1.5f;
float ElasticWave(float k, float period) {
    // At k = 0 this is sin(-pi/2) = -1, which lets Out start from -1 + 1 = 0.
    return std::sin((k - period / 4) * 2 * kPi / period);
}
}  // namespace

float Easing::Elastic::In(float k) {
    if (k == 0) return 0;
    if (k == 1) return 1;
    k -= 1;
    return -std::pow(2.0f, 10 * k) * ElasticWave(k, kElasticPeriod);
}
float Easing::Elastic::Out(float k) {
    if (k == 0) return 0;
    if (k == 1) return 1;
    return std::pow(2.0f, -10 * k) * ElasticWave(k, kElasticPeriod) + 1;
}
float Easing::Elastic::InOut(float k) {
    if (k == 0) return 0;
    if (k == 1) return 1;
    // Progress now runs from -1 to 1. At 0 the wave is -1, and both branches meet at 0.5.
    k = 2 * k - 1;
    float wave = ElasticWave(k, kElasticInOutPeriod);
    if (k < 0) return -0.5f * std::pow(2.0f, 10 * k) * wave;
    return 0.5f * std::pow(2.0f, -10 * k) * wave + 1;
}

float Easing::Back::In(float k) {
    // Negative while k is below s / (s + 1), about 0.63: this is the pull back before the move.
    return k * k * ((s + 1) * k - s);
}
float Easing::Back::Out(float k) {
    k -= 1;
    return k * k * ((s + 1) * k + s) + 1;
}
float Easing::Back::InOut(float k) {
    if ((k *= 2) < 1) return 0.5f * (k * k * ((s2 + 1) * k - s2));
    k -= 2;
    return 0.5f * (k * k * ((s2 + 1) * k + s2) + 2);
}

float Easing::Bounce::Out(float k) {
    // Four parabolas of equal steepness that touch 1 where they join. The later ones dip to 0.75,
    // 0.9375 and 0.984375, so each bounce is smaller.
    if (k < 1 / 2.75f) return 7.5625f * k * k;
    if (k < 2 / 2.75f) {
        k -= 1.5f / 2.75f;
        return 7.5625f * k * k + 0.75f;
    }
    if (k < 2.5f / 2.75f) {
        k -= 2.25f / 2.75f;
        return 7.5625f * k * k + 0.9375f;
    }
    k -= 2.625f / 2.75f;
    return 7.5625f * k * k + 0.984375f;
}
float Easing::Bounce::In(float k) {
    // Out played backwards and upside down: Out(0.5) is 0.765625, so In(0.5) is 0.234375.
    return 1 - Out(1 - k);
}
float Easing::Bounce::InOut(float k) {
    if (k < 0.5f) return In(k * 2) * 0.5f;
    return Out(k * 2 - 1) * 0.5f + 0.5f;
}

}  // namespace dg
