/*
 * Renders a Score to stereo samples. Render gives RenderNote three buses of equal size, long
 * enough for the tail; notes add themselves to the dry bus and, by their send amounts, to the
 * other two. The echo is then mixed into both the dry bus and the reverb send, so it has to run
 * before the reverb. The highpass, the loop fold or end fades, the mono mix and the peak gain
 * follow in that order. Notes share no oscillator or filter state and draw their randomness from
 * their own seed.
 */
#include "render.h"

#include <algorithm>
#include <cmath>

#include "notes.h"

namespace dg::synth {
namespace {

// Rounds off the jump of a saw or square within one step of the wrap, which reduces aliasing. The
// correction nears -1 just after phase 0 and +1 just before 1, so a saw, jumping from 1 to -1,
// passes through 0 instead.
double PolyBlep(double phase, double step) {
    if (phase < step) {
        double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Oscillator(Wave wave, double phase, double step, double width, Rng& rng) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * M_PI * phase);
        case Wave::Triangle:
            return 1.0 - 4.0 * std::fabs(phase - 0.5);
        case Wave::Saw:
            return 2.0 * phase - 1.0 - PolyBlep(phase, step);
        case Wave::Square: {
            double v = phase < width ? 1.0 : -1.0;
            v += PolyBlep(phase, step);
            double shifted = phase - width + (phase < width ? 1.0 : 0.0);
            v -= PolyBlep(shifted, step);
            return v;
        }
        case Wave::Noise:
            return rng.Bipolar();
    }
    return 0;
}

// Dividing by tanh(k) keeps an input of 1 at 1: drive 0.25 gives k = 2, so full-scale peaks hold
// their level while quiet parts rise about twofold.
double SoftClip(double x, double drive) {
    if (drive <= 0) return x;
    double k = 1 + drive * 4;
    return std::tanh(x * k) / std::tanh(k);
}

}  // namespace

size_t LengthInFrames(const Score& score, int sample_rate) {
    return static_cast<size_t>(std::llround(score.length * sample_rate));
}

// Has to agree with the size Render returns: there the tail is rendered for loops too, then folded
// away down to this length.
size_t OutputFrames(const Score& score, int sample_rate) {
    size_t length = LengthInFrames(score, sample_rate);
    if (score.loop) return length;
    return length + static_cast<size_t>(std::ceil(score.tail * sample_rate));
}

// The release starts from the level the held part had reached, so a short note does not jump: with
// attack 0.1 and held 0.05 the onset stands at 0.5 and the fall begins there. After `decay`
// seconds exp(-5), under 1 percent, of the way down to sustain is left.
double EnvelopeAt(const Instrument& in, double held, double t) {
    auto held_level = [&](double u) {
        if (u < in.attack) {
            double x = u / in.attack;
            return x * x * (3 - 2 * x);  // eased onset: soft, never a step
        }
        double since = u - in.attack;
        return in.sustain + (1 - in.sustain) * std::exp(-5.0 * since / std::max(in.decay, 1e-4));
    };
    if (t < 0) return 0;
    if (t < held) return held_level(t);
    double release = std::max(in.release, 0.005);
    double x = (t - held) / release;
    if (x >= 1) return 0;
    double fall = 1 - x;
    return held_level(held) * fall * fall * fall;
}

void RenderNote(const Instrument& in, const NoteEvent& note, uint32_t seed, int sample_rate,
                StereoBus& dry, StereoBus& reverb_send, StereoBus& delay_send) {
    const double sr = sample_rate;
    // The same floor as in EnvelopeAt, so the loop runs long enough for the full release.
    double release = std::max(in.release, 0.005);
    double total = note.duration + release;
    long first = std::lround(note.start * sr);
    long frames = static_cast<long>(std::ceil(total * sr)) + 1;
    Rng rng(seed * 2654435761u + 12345u);

    const int voices = std::max(1, in.voices);
    std::vector<double> phase(voices), sub_phase(voices), fm_phase(voices);
    std::vector<double> detune(voices), pan_l(voices), pan_r(voices);
    for (int v = 0; v < voices; ++v) {
        // Spaces the voices evenly from -1 to 1: three get -1, 0 and 1, so a detune of 20 gives
        // -10, 0 and 10 cents.
        double spread = voices == 1 ? 0.0 : (2.0 * v / (voices - 1) - 1.0);
        detune[v] = spread * in.detune * 0.5;
        double pan = std::clamp(in.pan + spread * in.spread, -1.0, 1.0);
        // Equal-power pan: the centre gives a gain of 1 on each side, hard left gives 1.41 and 0.
        double angle = (pan + 1) * M_PI / 4;
        pan_l[v] = std::cos(angle) * M_SQRT2;
        pan_r[v] = std::sin(angle) * M_SQRT2;
        phase[v] = voices == 1 ? 0.0 : rng.Uniform();
    }
    // Voices with unrelated phases add in power, so four are scaled by 0.5, not 0.25.
    const double voice_norm = 1.0 / std::sqrt(static_cast<double>(voices));
    StateVariableFilter filter_l, filter_r;
    const double base_midi = in.fixed_note >= 0 ? in.fixed_note : note.midi;
    // Keytrack 1 doubles the cutoff with each octave above middle C; 0 leaves it fixed.
    const double key_scale = std::pow(MidiToHz(base_midi) / 261.63, in.keytrack);
    double vib_phase = 0;

    for (long i = 0; i < frames; ++i) {
        long at = first + i;
        if (at < 0) continue;
        if (static_cast<size_t>(at) >= dry.frames()) break;
        double t = i / sr;
        double env = EnvelopeAt(in, note.duration, t);
        // The envelope is also 0 at the very onset, hence the second test; without it the note
        // would end before it began.
        if (env <= 0 && t > note.duration) break;

        double midi = base_midi + note.glide * std::min(1.0, t / total);
        if (in.pitch_env != 0) midi += in.pitch_env * std::exp(-t / std::max(in.pitch_decay, 1e-4));
        if (in.vibrato != 0) {
            vib_phase += in.vibrato_rate / sr;
            midi += in.vibrato * std::min(1.0, t / 0.4) * std::sin(2 * M_PI * vib_phase);
        }
        // The filters are retuned on one frame in eight, which saves the tan and the exponentials
        // in between; frame 0 is among them.
        if ((i & 7) == 0) {
            double cutoff = in.cutoff * key_scale;
            if (in.filter_env != 0)
                cutoff *= std::exp2(in.filter_env * std::exp(-t / std::max(in.filter_decay, 1e-4)));
            filter_l.Set(cutoff, in.resonance, sr);
            filter_r.Set(cutoff, in.resonance, sr);
        }
        double fm_depth = in.fm_index;
        if (in.fm_decay > 0) fm_depth *= std::exp(-t / in.fm_decay);

        double l = 0, r = 0;
        for (int v = 0; v < voices; ++v) {
            double hz = MidiToHz(midi + detune[v] / 100.0);
            double step = std::min(hz / sr, 0.49);
            double p = phase[v];
            if (in.fm_ratio > 0) {
                fm_phase[v] += hz * in.fm_ratio / sr;
                fm_phase[v] -= std::floor(fm_phase[v]);
                // The index is in radians and the phase in cycles, hence the division; floor
                // brings negative sums back into 0..1 as well.
                p += fm_depth * std::sin(2 * M_PI * fm_phase[v]) / (2 * M_PI);
                p -= std::floor(p);
            }
            double s = Oscillator(in.wave, p, step, in.pulse_width, rng);
            if (in.sub > 0) {
                sub_phase[v] += step * 0.5;
                sub_phase[v] -= std::floor(sub_phase[v]);
                s += in.sub * std::sin(2 * M_PI * sub_phase[v]);
            }
            if (in.noise > 0) s += in.noise * rng.Bipolar();
            phase[v] += step;
            phase[v] -= std::floor(phase[v]);
            l += s * pan_l[v];
            r += s * pan_r[v];
        }
        auto pick = [&](StateVariableFilter::Out o) {
            switch (in.filter) {
                case FilterKind::Lowpass:
                    return o.low;
                case FilterKind::Highpass:
                    return o.high;
                case FilterKind::Bandpass:
                    return o.band;
            }
            return o.low;
        };
        double amp = env * note.velocity * in.gain;
        // Clipping comes before the level, so envelope and velocity change the loudness but not
        // the amount of distortion.
        l = SoftClip(pick(filter_l.Process(l * voice_norm)), in.drive) * amp;
        r = SoftClip(pick(filter_r.Process(r * voice_norm)), in.drive) * amp;
        dry.left[at] += static_cast<float>(l);
        dry.right[at] += static_cast<float>(r);
        if (in.reverb > 0) {
            reverb_send.left[at] += static_cast<float>(l * in.reverb);
            reverb_send.right[at] += static_cast<float>(r * in.reverb);
        }
        if (in.delay > 0) {
            delay_send.left[at] += static_cast<float>(l * in.delay);
            delay_send.right[at] += static_cast<float>(r * in.delay);
        }
    }
}

// With length 100, frame 230 lands on 30. Targets lie below length and sources at or above it, so
// nothing is added twice. A length of 0 leaves the bus as it is.
void FoldTail(StereoBus& bus, size_t length) {
    if (length == 0) return;
    for (size_t i = length; i < bus.frames(); ++i) {
        bus.left[i % length] += bus.left[i];
        bus.right[i % length] += bus.right[i];
    }
    bus.left.resize(length);
    bus.right.resize(length);
}

StereoBus Render(const Score& score, int sample_rate) {
    const size_t length = LengthInFrames(score, sample_rate);
    const size_t frames = length + static_cast<size_t>(std::ceil(score.tail * sample_rate));
    StereoBus dry(frames), reverb_send(frames), delay_send(frames);
    for (const NoteEvent& note : score.notes) {
        RenderNote(score.instruments[note.instrument], note, note.seed, sample_rate, dry,
                   reverb_send, delay_send);
    }
    const Master& m = score.master;
    StereoBus echoes(frames);
    ApplyPingPongDelay(delay_send, echoes, m.delay_time, m.delay_feedback, sample_rate);
    for (size_t i = 0; i < frames; ++i) {
        dry.left[i] += echoes.left[i];
        dry.right[i] += echoes.right[i];
        reverb_send.left[i] += 0.3f * echoes.left[i];
        reverb_send.right[i] += 0.3f * echoes.right[i];
    }
    ApplyReverb(reverb_send, dry, m.reverb_size, m.reverb_damp, m.reverb_width, sample_rate);
    // Runs before the fold: the filter starts from rest, and doing that at the start of a folded
    // loop would leave a mismatch at the seam.
    ApplyHighpass(dry, m.highpass, sample_rate);

    if (score.loop) {
        FoldTail(dry, length);
    } else {
        // Effects: a short fade at each end so no player ever hears a step.
        size_t fade_in = std::min<size_t>(frames / 4, sample_rate / 500);
        // The fades take at most a quarter and a third of the frames, so they cannot meet even in
        // a very short effect. At 44100 this one has up to 1323 frames.
        size_t fade_out = std::min<size_t>(frames / 3, sample_rate * 3 / 100);
        for (size_t i = 0; i < fade_in; ++i) {
            float g = static_cast<float>(i) / fade_in;
            dry.left[i] *= g;
            dry.right[i] *= g;
        }
        for (size_t i = 0; i < fade_out; ++i) {
            double x = static_cast<double>(i + 1) / fade_out;
            float g = static_cast<float>(0.5 + 0.5 * std::cos(M_PI * x));
            dry.left[frames - fade_out + i] *= g;
            dry.right[frames - fade_out + i] *= g;
        }
    }
    if (score.channels == 1) {
        for (size_t i = 0; i < dry.frames(); ++i)
            dry.left[i] = dry.right[i] = 0.5f * (dry.left[i] + dry.right[i]);
    }
    // Measured this late because the fold, the fades and the mono mix all alter the peak. Silence
    // keeps its peak of 0 and skips the gain, which divides by it.
    float peak = 0;
    for (size_t i = 0; i < dry.frames(); ++i)
        peak = std::max({peak, std::fabs(dry.left[i]), std::fabs(dry.right[i])});
    if (peak > 0 && m.normalise) {
        float gain = static_cast<float>(std::pow(10.0, m.peak_db / 20.0)) / peak;
        for (size_t i = 0; i < dry.frames(); ++i) {
            dry.left[i] *= gain;
            dry.right[i] *= gain;
        }
    }
    return dry;
}

}  // namespace dg::synth
