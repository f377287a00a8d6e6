#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace dg::synth {

// Deterministic noise: the same source always renders the same samples.
class Rng {
  public:
    explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double Uniform() { return Next() / 4294967296.0; }  // [0, 1)
    double Bipolar() { return Uniform() * 2.0 - 1.0; }  // [-1, 1)

  private:
    uint32_t state_;
};

// Topology-preserving state-variable filter: stable when the cutoff moves every sample.
class StateVariableFilter {
  public:
    void Set(double cutoff_hz, double resonance, double sample_rate) {
        double fc = std::fmin(cutoff_hz, sample_rate * 0.45);
        fc = std::fmax(fc, 10.0);
        g_ = std::tan(M_PI * fc / sample_rate);
        k_ = 2.0 - 1.9 * std::fmin(std::fmax(resonance, 0.0), 1.0);
        a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    }
    struct Out {
        double low, band, high;
    };
    Out Process(double x) {
        double v3 = x - ic2_;
        double v1 = a1_ * ic1_ + g_ * a1_ * v3;
        double v2 = ic2_ + g_ * v1;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return {v2, v1, x - k_ * v1 - v2};
    }

  private:
    double g_ = 0, k_ = 2, a1_ = 1, ic1_ = 0, ic2_ = 0;
};

struct StereoBus {
    std::vector<float> left, right;
    explicit StereoBus(size_t frames = 0) : left(frames), right(frames) {}
    size_t frames() const { return left.size(); }
};

// A small stereo room: parallel damped combs into series allpasses per side.
void ApplyReverb(const StereoBus& send, StereoBus& out, double size, double damp, double width,
                 double sample_rate);
// Echoes that alternate between the sides.
void ApplyPingPongDelay(const StereoBus& send, StereoBus& out, double seconds, double feedback,
                        double sample_rate);
// Second-order highpass over both sides, in place.
void ApplyHighpass(StereoBus& bus, double cutoff_hz, double sample_rate);

}  // namespace dg::synth
