// The synthesiser's building blocks: note names, chords, envelopes, loop folding, source errors.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "form.h"
#include "notes.h"
#include "render.h"
#include "score.h"
#include "source_errors.h"
#include "source_text.h"

namespace dg::synth {
namespace {

TEST(SynthNotes, NamesMapToMidiNumbers) {
    struct Case {
        const char* name;
        int midi;
    } cases[] = {{"C4", 60},  {"A4", 69},  {"C#4", 61}, {"Db4", 61}, {"B3", 59},
                 {"Cb4", 59}, {"B#3", 60}, {"A0", 21},  {"C-1", 0},  {"G9", 127}};
    for (const auto& c : cases) {
        auto midi = ParseNote(c.name);
        ASSERT_TRUE(midi.has_value()) << c.name;
        EXPECT_EQ(*midi, c.midi) << c.name;
    }
    for (const char* bad : {"", "H4", "C", "C44", "c4", "E#"}) EXPECT_FALSE(ParseNote(bad)) << bad;
    EXPECT_NEAR(MidiToHz(69), 440.0, 1e-9);
    EXPECT_NEAR(MidiToHz(60), 261.6256, 1e-3);
}

TEST(SynthNotes, ChordsGiveTheirTonesUpwardsFromTheRoot) {
    struct Case {
        const char* symbol;
        std::vector<int> tones;  // the first chord tones in octave 4, then the fifth tone
        int bass;
    } cases[] = {
        {"C", {60, 64, 67, 72, 76}, 0},       {"Am7", {69, 72, 76, 79, 81}, 9},
        {"Fmaj7", {65, 69, 72, 76, 77}, 5},   {"C/E", {60, 64, 67, 72, 76}, 4},
        {"Bbsus4", {70, 75, 77, 82, 87}, 10}, {"F#dim", {66, 69, 72, 78, 81}, 6},
        {"Gm9", {67, 70, 74, 77, 81}, 7},
    };
    for (const auto& c : cases) {
        auto chord = ParseChord(c.symbol);
        ASSERT_TRUE(chord.has_value()) << c.symbol;
        for (size_t k = 0; k < c.tones.size(); ++k)
            EXPECT_EQ(ChordTone(*chord, static_cast<int>(k) + 1, 4), c.tones[k])
                << c.symbol << " tone " << k + 1;
        EXPECT_EQ(chord->bass, c.bass) << c.symbol;
    }
    EXPECT_EQ(ChordTone(*ParseChord("C"), 0, 4), 55);  // below the root wraps down an octave
    for (const char* bad : {"", "Cmaj8", "X7", "C/", "C/H"}) EXPECT_FALSE(ParseChord(bad)) << bad;
}

TEST(SynthEnvelope, RisesSoftlyAndEndsAtExactlyZero) {
    Instrument in;
    in.attack = 0.01;
    in.decay = 0.1;
    in.sustain = 0.5;
    in.release = 0.2;
    EXPECT_EQ(EnvelopeAt(in, 0.3, 0), 0);
    EXPECT_LT(EnvelopeAt(in, 0.3, 0.0005), 0.02);  // no step at the onset
    EXPECT_NEAR(EnvelopeAt(in, 0.3, 0.01), 1.0, 1e-9);
    EXPECT_NEAR(EnvelopeAt(in, 0.3, 0.29), 0.5, 0.01);
    EXPECT_EQ(EnvelopeAt(in, 0.3, 0.5), 0);
    EXPECT_LT(EnvelopeAt(in, 0.3, 0.499), 1e-6);
    // The release always starts where the held part left off, even before the attack ends.
    EXPECT_NEAR(EnvelopeAt(in, 0.005, 0.005), EnvelopeAt(in, 1, 0.005), 1e-6);
}

// A loop with notes and echoes ringing over its end, and reverb: folding its tail must give
// the same samples as the second pass of the piece played twice in a row.
TEST(SynthLoop, FoldedTailMatchesPlayingTheLoopAgain) {
    const char* source = R"(
tempo 120
bars 2
tail 3
chords | Am7 | Fmaj7 |
instrument pad wave=saw voices=2 detune=10 a=0.2 r=1.5 cutoff=2000 gain=0.3 reverb=0.6 delay=0.3
part p inst=pad oct=3 steps=2
  c _
)";
    Score once = ParseMusic(source, "loop");
    ASSERT_EQ(LengthInFrames(once), size_t(2 * 2 * 44100));
    StereoBus folded = Render(once);
    ASSERT_EQ(folded.frames(), LengthInFrames(once));

    Score twice = once;
    twice.loop = false;
    twice.length = once.length * 2;
    twice.tail = 0;
    for (NoteEvent e : once.notes) {
        e.start += once.length;
        twice.notes.push_back(e);
    }
    twice.master.peak_db = 0;
    // Render without normalising either side differently: compare shapes after scaling.
    StereoBus both = Render(twice);
    const size_t n = folded.frames();
    double scale_num = 0, scale_den = 0;
    for (size_t i = 0; i < n; ++i) {
        scale_num += folded.left[i] * both.left[n + i];
        scale_den += both.left[n + i] * both.left[n + i];
    }
    double k = scale_num / scale_den;
    double worst = 0;
    // The last few ms of `both` hold its own fade-out; leave them aside.
    for (size_t i = 0; i < n - 44100 / 20; ++i) {
        worst = std::max(worst, std::fabs(folded.left[i] - k * both.left[n + i]));
        worst = std::max(worst, std::fabs(folded.right[i] - k * both.right[n + i]));
    }
    EXPECT_LT(worst, 2e-3);
    // And the end joins the start as smoothly as neighbouring samples inside the loop.
    EXPECT_LT(std::fabs(folded.left[n - 1] - folded.left[0]), 0.05);
}

TEST(SynthSource, ErrorsNameTheLine) {
    test::ExpectSourceErrors(
        {
            {"tempo 120\nbogus 3\n", 2, "unknown line"},
            {"instrument a wave=sawtooth\n", 1, "unknown wave"},
            {"instrument a wave=saw gian=0.3\n", 1, "unknown setting 'gian'"},
            {"chords | C | Q7 |\n", 1, "not a chord"},
            {"instrument a\npart p inst=b\n  1\n", 2, "no instrument 'b'"},
            {"chords | C |\ninstrument a\npart p inst=a\n  1 . zz\n", 4, "unknown pattern word"},
            {"bars 4\ninstrument a\npart p inst=a bars=2-7\n  x\n", 3, "bars out of range"},
            {"instrument a\npart p inst=a\n  1\n", 3, "no chords"},
            {"bars 8\nsection a 1-4\nsection a 5-8\n", 3, "section 'a' again"},
            {"bars 8\nsection a 5-9\n", 2, "bars out of range"},
            {"bars 8\nsection 2a 1-4\n", 2, "starts with a letter"},
            {"bars 8\nsection a\n", 2, "section NAME FROM-TO"},
            {"bars 8\nsection a 1-4\ninstrument i\npart p inst=i bars=a,b\n  x\n", 4,
             "no section 'b'"},
            {"bars 8\nchords in=b | C |\n", 2, "no section 'b'"},
            {"bars 8\nsection a 1-4\nchords in=a | C |\ninstrument i\npart p inst=i\n  1\n", 6,
             "no chords"},
        },
        [](const char* text) { ParseMusic(text, "t"); });
}

TEST(SynthSource, PatternsExpandToNotesOnTheGrid) {
    Score s = ParseMusic(R"(
tempo 120
bars 2
chords | C | G7 |
instrument k note=C2
instrument b
part kick inst=k steps=4
  x . X o
part bass inst=b oct=2 steps=4
  1 _ _ 3'
)",
                         "t");
    struct Expect {
        int instrument;
        double midi, start, duration, velocity;
    } expected[] = {
        {0, 36, 0.0, 0.5, 0.8}, {0, 36, 1.0, 0.5, 1.0}, {0, 36, 1.5, 0.5, 0.44},
        {0, 36, 2.0, 0.5, 0.8}, {0, 36, 3.0, 0.5, 1.0}, {0, 36, 3.5, 0.5, 0.44},
        {1, 36, 0.0, 1.5, 0.8}, {1, 55, 1.5, 0.5, 0.8}, {1, 43, 2.0, 1.5, 0.8},
        {1, 62, 3.5, 0.5, 0.8},
    };
    ASSERT_EQ(s.notes.size(), std::size(expected));
    for (size_t i = 0; i < s.notes.size(); ++i) {
        EXPECT_EQ(s.notes[i].instrument, expected[i].instrument) << i;
        EXPECT_DOUBLE_EQ(s.notes[i].midi, expected[i].midi) << i;
        EXPECT_NEAR(s.notes[i].start, expected[i].start, 1e-9) << i;
        EXPECT_NEAR(s.notes[i].duration, expected[i].duration, 1e-9) << i;
        EXPECT_NEAR(s.notes[i].velocity, expected[i].velocity, 1e-9) << i;
    }
}

// A part named by section starts its pattern with the section, and a section's chords
// replace the song's there; plain bar ranges keep counting from the song's first bar.
TEST(SynthSource, SectionsRestartPatternsAndCarryTheirOwnChords) {
    Score s = ParseMusic(R"(
tempo 120
bars 5
steps 1
section a 1-2
section b 3-5
chords | C | D |
chords in=b | F |
instrument i
part by_section inst=i bars=b
  1 2 3
part by_range inst=i bars=3-5
  1 2 3
)",
                         "t");
    ASSERT_EQ(s.sections.size(), 2u);
    EXPECT_EQ(s.sections[1].name, "b");
    EXPECT_EQ(s.sections[1].first_bar, 2);
    EXPECT_EQ(s.sections[1].bars, 3);
    // Bars 3-5 of F: the section's pattern from its first word (F, A, C), the range's from the
    // word bar 3 has in a pattern counted from bar 1 (C, F, A).
    const double expected[] = {65, 69, 72, 72, 65, 69};
    ASSERT_EQ(s.notes.size(), std::size(expected));
    for (size_t i = 0; i < s.notes.size(); ++i) {
        EXPECT_DOUBLE_EQ(s.notes[i].midi, expected[i]) << i;
        EXPECT_NEAR(s.notes[i].start, 4.0 + 2.0 * (i % 3), 1e-9) << i;
    }
}

TEST(SynthForm, NoteDifferenceComparesWhatTheSectionsPlay) {
    Score s = ParseMusic(R"(
tempo 120
bars 6
steps 4
section a 1-2
section copy 3-4
section other 5-6
instrument i
part p inst=i bars=a,copy
  C4 . E4 .
part q inst=i bars=other
  C4 . G4 .
)",
                         "t");
    EXPECT_DOUBLE_EQ(NoteDifference(s, s.sections[0], s.sections[1]), 0.0);
    // Half the onsets match: two shared (the Cs) of six in all.
    EXPECT_NEAR(NoteDifference(s, s.sections[0], s.sections[2]), 4.0 / 6.0, 1e-9);
}

// The shipped course and boss music: long enough not to wear out in a region, in sections
// that each bring something new.
TEST(SynthForm, CourseAndBossMusicLastsAndItsSectionsDiffer) {
    const std::string folder = std::string(DRIFTGRID_SOURCE_DIR) + "/assets/audio/music/";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().stem().string();
        if (name != "boss" && name.rfind("course_", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++checked;
        Score score = ParseSourceFile(entry.path().string());
        EXPECT_GE(score.length, 90.0);
        ASSERT_GE(score.sections.size(), 3u);
        int next_bar = 0;  // the sections follow each other and cover the whole piece
        for (const Section& a : score.sections) {
            EXPECT_EQ(a.first_bar, next_bar) << a.name;
            next_bar = a.first_bar + a.bars;
            for (const Section& b : score.sections) {
                if (&a == &b) continue;
                EXPECT_GE(NoteDifference(score, a, b), 0.3) << a.name << " " << b.name;
            }
        }
        EXPECT_EQ(next_bar, score.bars);
    }
    EXPECT_EQ(checked, 6);
}

}  // namespace
}  // namespace dg::synth
