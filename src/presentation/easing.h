#pragma once
#include <functional>

namespace dg {

// Maps progress k in 0..1 to eased progress.
using EasingFunction = std::function<float(float)>;

// The standard easing equations (Penner's), each family with In, Out, InOut.
struct Easing {
    static float Linear(float k) { return k; }

#define DG_EASING_FAMILY(Family)     \
    struct Family {                  \
        static float In(float k);    \
        static float Out(float k);   \
        static float InOut(float k); \
    };
    DG_EASING_FAMILY(Quadratic)
    DG_EASING_FAMILY(Cubic)
    DG_EASING_FAMILY(Quartic)
    DG_EASING_FAMILY(Quintic)
    DG_EASING_FAMILY(Sinusoidal)
    DG_EASING_FAMILY(Exponential)
    DG_EASING_FAMILY(Circular)
    DG_EASING_FAMILY(Elastic)
    DG_EASING_FAMILY(Bounce)
#undef DG_EASING_FAMILY

    struct Back {
        static constexpr float s = 1.70158f;
        static constexpr float s2 = 1.70158f * 1.525f;
        static float In(float k);
        static float Out(float k);
        static float InOut(float k);
    };
};

}  // namespace dg
