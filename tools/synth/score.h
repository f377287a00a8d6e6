#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sections.h"

namespace dg::synth {

enum class Wave { Sine, Triangle, Saw, Square, Noise };
enum class FilterKind { Lowpass, Highpass, Bandpass };

// One playable sound: oscillators, an amplitude envelope, a filter and where it is sent.
struct Instrument {
    std::string name;
    Wave wave = Wave::Sine;
    double pulse_width = 0.5;  // for square
    int voices = 1;            // unison copies, spread by detune cents and across the stereo field
    double detune = 0;
    double spread = 0.5;
    double sub = 0;    // a sine an octave below
    double noise = 0;  // noise mixed into the oscillators
    double fm_ratio = 0, fm_index = 0,
           fm_decay = 0;  // sine modulator; its depth fades in fm_decay s
    double attack = 0.005, decay = 0.2, sustain = 0.7, release = 0.2;
    FilterKind filter = FilterKind::Lowpass;
    double cutoff = 20000, resonance = 0;
    double filter_env = 0, filter_decay = 0.2;  // octaves added at the onset, fading away
    double keytrack = 0;                        // 1: the cutoff follows the pitch
    double pitch_env = 0, pitch_decay = 0.05;   // semitones added at the onset, fading away
    double vibrato = 0, vibrato_rate = 5;       // depth in semitones
    double drive = 0;
    double gain = 0.5, pan = 0;
    double reverb = 0, delay = 0;  // send levels
    int fixed_note = -1;           // drums play one pitch whatever the pattern says
};

struct NoteEvent {
    int instrument = 0;
    double midi = 60;
    double start = 0;     // seconds
    double duration = 0;  // seconds the key is held; the release follows
    double velocity = 0.8;
    double glide = 0;   // semitones travelled from onset to the end of the release
    uint32_t seed = 1;  // noise and unison phases: a note sounds the same on every repeat
};

struct Master {
    double reverb_size = 0.75, reverb_damp = 0.4, reverb_width = 1.0;
    double delay_time = 0.375;  // seconds
    double delay_feedback = 0.35;
    double peak_db = -4.5;  // the loudest sample after normalising
    bool normalise = true;
    double highpass = 30;  // Hz, keeps the low end tidy
};

// A piece ready to render: every note expanded to an event.
struct Score {
    std::string name;
    bool loop = false;   // music: the length is exact and the tail wraps to the start
    double length = 0;   // seconds (whole bars for music)
    double tail = 4;     // seconds rendered past the end for releases and reverb
    int channels = 2;    // effects are written mono
    double tempo = 120;  // beats per minute (music)
    int beats_per_bar = 4;
    int bars = 0;
    std::vector<Section> sections;  // music: the named stretches of its form, in source order
    std::vector<Instrument> instruments;
    std::vector<NoteEvent> notes;
    Master master;
};

// Music sources describe tempo, chords and step patterns; effect sources list timed notes.
// Both throw asset_text::SourceError naming the line at fault; "include NAME" reads
// include_dir/NAME.txt.
Score ParseMusic(std::string_view text, std::string name, const std::string& include_dir = ".");
Score ParseEffect(std::string_view text, std::string name, const std::string& include_dir = ".");
// Chooses by the extension: ".song" is music, ".sfx" an effect.
Score ParseSourceFile(const std::string& path);

}  // namespace dg::synth
