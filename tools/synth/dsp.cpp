/*
 * Adds three bus effects to the mix: a reverb, a crossing echo and a highpass. The reverb and the
 * echo read a send bus and add their sound to `out`, which needs at least as many frames as the
 * send; the highpass rewrites its bus in place. Delay lines and filters start empty in each call,
 * so a piece has to go through in one call, with room for the tail already in its buffers.
 */
#include "dsp.h"

#include <algorithm>

namespace dg::synth {
namespace {

// A recirculating delay: input comes back `length` calls later, and a lowpassed copy of it is fed
// in again. The length must be at least 1 because of the modulo.
class Comb {
  public:
    explicit Comb(size_t length) : buffer_(length) {}
    double Process(double x, double feedback, double damp) {
        double y = buffer_[pos_];
        store_ = y * (1 - damp) + store_ * damp;
        buffer_[pos_] = x + store_ * feedback;
        pos_ = (pos_ + 1) % buffer_.size();
        return y;
    }

  private:
    std::vector<double> buffer_;
    size_t pos_ = 0;
    double store_ = 0;
};

// A single 1 comes out as -1 at once, then as 1, 0.5, 0.25 at intervals of `length` calls, which
// thickens the echoes of the combs.
class Allpass {
  public:
    explicit Allpass(size_t length) : buffer_(length) {}
    double Process(double x) {
        double b = buffer_[pos_];
        buffer_[pos_] = x + b * 0.5;
        pos_ = (pos_ + 1) % buffer_.size();
        return b - x;
    }

  private:
    std::vector<double> buffer_;
    size_t pos_ = 0;
};

}  // namespace

void ApplyReverb(const StereoBus& send, StereoBus& out, double size, double damp, double width,
                 double sample_rate) {
    // Delay lengths tuned at 44.1 kHz; the right side is offset to decorrelate the two.
    static constexpr int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int kAllpasses[4] = {556, 441, 341, 225};
    static constexpr int kSpread = 23;
    double scale = sample_rate / 44100.0;
    auto length = [&](int n, int extra) { return static_cast<size_t>((n + extra) * scale); };
    std::vector<Comb> combs_l, combs_r;
    std::vector<Allpass> all_l, all_r;
    for (int n : kCombs)
        combs_l.emplace_back(length(n, 0)), combs_r.emplace_back(length(n, kSpread));
    for (int n : kAllpasses)
        all_l.emplace_back(length(n, 0)), all_r.emplace_back(length(n, kSpread));
    // Feedback stays within 0.7 to 0.98, below 1, so the combs die away at any size.
    double feedback = 0.7 + 0.28 * std::clamp(size, 0.0, 1.0);
    double d = 0.4 * std::clamp(damp, 0.0, 1.0);
    // Width 1 gives 0.5 and 0, keeping the sides apart; width 0 gives 0.25 and 0.25, the same
    // signal on both.
    double wet1 = 0.5 * (width / 2 + 0.5), wet2 = 0.5 * ((1 - width) / 2);
    for (size_t i = 0; i < send.frames(); ++i) {
        double input = (send.left[i] + send.right[i]) * 0.015;
        double l = 0, r = 0;
        for (auto& c : combs_l) l += c.Process(input, feedback, d);
        for (auto& c : combs_r) r += c.Process(input, feedback, d);
        for (auto& a : all_l) l = a.Process(l);
        for (auto& a : all_r) r = a.Process(r);
        out.left[i] += static_cast<float>(l * wet1 + r * wet2);
        out.right[i] += static_cast<float>(r * wet1 + l * wet2);
    }
}

void ApplyPingPongDelay(const StereoBus& send, StereoBus& out, double seconds, double feedback,
                        double sample_rate) {
    // At least one frame, or the modulo below would divide by zero.
    size_t length = std::max<size_t>(1, static_cast<size_t>(seconds * sample_rate));
    std::vector<double> line_l(length), line_r(length);
    size_t pos = 0;
    double tone_l = 0, tone_r = 0;  // each repeat a little darker, like tape
    for (size_t i = 0; i < send.frames(); ++i) {
        double dl = line_l[pos], dr = line_r[pos];
        tone_l += 0.35 * (dl - tone_l);
        tone_r += 0.35 * (dr - tone_r);
        double mono = 0.5 * (send.left[i] + send.right[i]);
        // The input enters the left line alone and the feedback crosses over: with 0.25 s the
        // echoes fall left at 0.25, right at 0.5, left at 0.75.
        line_l[pos] = mono + tone_r * feedback;
        line_r[pos] = tone_l * feedback;
        pos = (pos + 1) % length;
        out.left[i] += static_cast<float>(tone_l);
        out.right[i] += static_cast<float>(tone_r);
    }
}

void ApplyHighpass(StereoBus& bus, double cutoff_hz, double sample_rate) {
    for (auto* side : {&bus.left, &bus.right}) {
        StateVariableFilter f;
        // Resonance 0.3 makes the damping 2 - 0.57 = 1.43, close to the square root of 2, so there
        // is hardly a peak at the cutoff.
        f.Set(cutoff_hz, 0.3, sample_rate);
        for (float& s : *side) s = static_cast<float>(f.Process(s).high);
    }
}

}  // namespace dg::synth
