/*
 * Turns the text of a song or an effect into a Score: a flat list of timed notes and the
 * instruments they index. The text is split into lines, includes are spliced in, and the lines are
 * grouped into blocks that ParseMusic or ParseEffect sorts by keyword. Both hold back lines that
 * depend on others until the whole source is read, so a part or note may stand above its
 * instrument. For music, sections are resolved first, then chords, then parts, since chords look
 * up sections and parts look up both. Errors raised here carry a line number, or 0 where no single
 * line is to blame.
 */
#include "score.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "notes.h"
#include "source_text.h"

namespace dg::synth {
namespace {

using asset_text::Options;
using asset_text::ParseInt;
using asset_text::ParseNumber;
using asset_text::SourceError;
using asset_text::SourceLine;

Wave ParseWave(const std::string& name, int line) {
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                       {"triangle", Wave::Triangle},
                                                       {"saw", Wave::Saw},
                                                       {"square", Wave::Square},
                                                       {"noise", Wave::Noise}};
    auto it = kWaves.find(name);
    if (it == kWaves.end()) throw SourceError(line, "unknown wave '" + name + "'");
    return it->second;
}

FilterKind ParseFilter(const std::string& name, int line) {
    if (name == "lp") return FilterKind::Lowpass;
    if (name == "hp") return FilterKind::Highpass;
    if (name == "bp") return FilterKind::Bandpass;
    throw SourceError(line, "unknown filter '" + name + "' (lp, hp, bp)");
}

int NoteOrThrow(const std::string& name, int line) {
    auto midi = ParseNote(name);
    if (!midi) throw SourceError(line, "not a note: '" + name + "'");
    return *midi;
}

// Each option falls back to the default already in the Instrument struct, so a source names just
// what it changes and the defaults live in one place.
Instrument ParseInstrument(const std::string& name, const Options& o) {
    Instrument in;
    in.name = name;
    in.wave = ParseWave(o.Text("wave", "sine"), o.line());
    in.pulse_width = o.Number("width", in.pulse_width);
    // The number is truncated and then raised to at least 1, so voices=2.9 gives 2 and voices=0
    // gives 1.
    in.voices = std::max(1, static_cast<int>(o.Number("voices", in.voices)));
    in.detune = o.Number("detune", in.detune);
    in.spread = o.Number("spread", in.spread);
    in.sub = o.Number("sub", in.sub);
    in.noise = o.Number("noise", in.noise);
    in.fm_ratio = o.Number("fm", in.fm_ratio);
    in.fm_index = o.Number("fmi", in.fm_index);
    in.fm_decay = o.Number("fmdecay", in.fm_decay);
    in.attack = o.Number("a", in.attack);
    in.decay = o.Number("d", in.decay);
    in.sustain = o.Number("s", in.sustain);
    in.release = o.Number("r", in.release);
    in.filter = ParseFilter(o.Text("filter", "lp"), o.line());
    in.cutoff = o.Number("cutoff", in.cutoff);
    in.resonance = o.Number("q", in.resonance);
    in.filter_env = o.Number("fenv", in.filter_env);
    in.filter_decay = o.Number("fdecay", in.filter_decay);
    in.keytrack = o.Number("keytrack", in.keytrack);
    in.pitch_env = o.Number("pitch", in.pitch_env);
    in.pitch_decay = o.Number("pdecay", in.pitch_decay);
    in.vibrato = o.Number("vib", in.vibrato);
    in.vibrato_rate = o.Number("vibrate", in.vibrato_rate);
    in.drive = o.Number("drive", in.drive);
    in.gain = o.Number("gain", in.gain);
    in.pan = o.Number("pan", in.pan);
    in.reverb = o.Number("reverb", in.reverb);
    in.delay = o.Number("delay", in.delay);
    // Without this option fixed_note stays at -1, which WordPitches takes to mean that the part's
    // octave decides the pitch of a hit.
    if (o.Has("note")) in.fixed_note = NoteOrThrow(o.Text("note", ""), o.line());
    if (in.attack < 0.001) in.attack = 0.001;  // an instant onset clicks
    o.CheckAllUsed();
    return in;
}

// Gathers "instrument" blocks (a head line plus indented continuation lines).
class InstrumentTable {
  public:
    void Add(const SourceLine& head, const std::vector<SourceLine>& more) {
        if (head.words.size() < 2) throw SourceError(head.number, "instrument needs a name");
        // Options start at word 2 on the head line, after the keyword and the name, but at word 0
        // on the continuation lines, which have neither.
        Options o(head.words, 2, head.number);
        for (const auto& line : more) o.Merge(Options(line.words, 0, line.number));
        const std::string& name = head.words[1];
        if (index_.count(name)) throw SourceError(head.number, "instrument '" + name + "' again");
        // The index is the place the instrument is about to take in list_, so it has to be stored
        // before the push_back. Notes refer to instruments by this number.
        index_[name] = static_cast<int>(list_.size());
        list_.push_back(ParseInstrument(name, o));
    }
    int Find(const std::string& name, int line) const {
        auto it = index_.find(name);
        if (it == index_.end()) throw SourceError(line, "no instrument '" + name + "'");
        return it->second;
    }
    // Moves the list out but leaves index_ alone, so Find still works afterwards. Callers rely on
    // that: they take the list first and then look up names, and the indices match the order of
    // the list taken.
    std::vector<Instrument> Take() { return std::move(list_); }

  private:
    std::vector<Instrument> list_;
    std::map<std::string, int> index_;
};

// beat_seconds is the length of one unit of delay time: 60 / tempo for music, 1 for effects. It
// must not be zero, because the default delay is divided by it.
void ParseMasterLine(const SourceLine& line, Master& master, double beat_seconds) {
    const std::string& key = line.words[0];
    if (key == "reverb") {
        Options o(line.words, 1, line.number);
        master.reverb_size = o.Number("size", master.reverb_size);
        master.reverb_damp = o.Number("damp", master.reverb_damp);
        master.reverb_width = o.Number("width", master.reverb_width);
        o.CheckAllUsed();
    } else if (key == "delay") {
        // The default, held in seconds, is divided by the beat and multiplied back, so leaving out
        // "time" keeps it unchanged. At tempo 120 a beat is 0.5 s, and time=0.75 gives 0.375 s.
        Options o(line.words, 1, line.number);
        // Music gives the echo time in beats, effects in seconds.
        master.delay_time = o.Number("time", master.delay_time / beat_seconds) * beat_seconds;
        master.delay_feedback = o.Number("feedback", master.delay_feedback);
        o.CheckAllUsed();
    }
}

double SingleNumber(const SourceLine& line) {
    if (line.words.size() != 2) throw SourceError(line.number, line.words[0] + " takes one value");
    return ParseNumber(line.words[1], line.number);
}

// Groups lines into blocks: a head line and the indented lines under it.
struct Block {
    SourceLine head;
    std::vector<SourceLine> body;
};

// "include NAME" splices NAME.txt from the include folder in place (shared kits, instruments).
std::vector<SourceLine> LinesWithIncludes(std::string_view text, const std::string& include_dir,
                                          int depth) {
    std::vector<SourceLine> out;
    for (auto& line : asset_text::SplitLines(text)) {
        if (line.words[0] != "include") {
            out.push_back(std::move(line));
            continue;
        }
        if (line.words.size() != 2) throw SourceError(line.number, "include NAME");
        // The top file is depth 0, so includes may go five levels deep. This limit is also what
        // stops a file that includes itself.
        if (depth > 4) throw SourceError(line.number, "includes nested too deeply");
        std::string path = include_dir + "/" + line.words[1] + ".txt";
        std::string inner;
        try {
            inner = asset_text::ReadFile(path);
        } catch (const SourceError&) {
            throw SourceError(line.number, "cannot include " + path);
        }
        for (auto& more : LinesWithIncludes(inner, include_dir, depth + 1)) {
            more.number = line.number;  // errors point at the include line
            out.push_back(std::move(more));
        }
    }
    return out;
}

// Grouping happens after the includes are spliced in, so a block can run across a file border:
// indented lines following an include continue the last block of the included text.
std::vector<Block> Blocks(std::string_view text, const std::string& include_dir) {
    std::vector<Block> blocks;
    for (auto& line : LinesWithIncludes(text, include_dir, 0)) {
        if (line.indented && !blocks.empty()) {
            blocks.back().body.push_back(std::move(line));
        } else {
            if (line.indented) throw SourceError(line.number, "indented line with nothing above");
            blocks.push_back({std::move(line), {}});
        }
    }
    return blocks;
}

// What the parts need to know about the song as a whole. ParseMusic fills it in stages, and it
// must be complete before ExpandPart runs.
struct SongContext {
    double bar_seconds = 2;
    int bars = 8;
    int steps = 16;
    double swing = 0;
    std::vector<Section> sections;
    std::vector<std::vector<Chord>> chord_bars;  // one entry per bar of the song, once resolved

    // Splits the bar evenly among its chords: with two chords and 16 steps, step 8 has fraction
    // 0.5 and gets index 1, the second chord. Returns null when the song has no chords or this bar
    // has none. The pointer refers into chord_bars and lasts only while that table is unchanged.
    // bar must be inside the song.
    const Chord* ChordAt(int bar, double fraction) const {
        if (chord_bars.empty() || chord_bars[bar].empty()) return nullptr;
        const auto& in_bar = chord_bars[bar];
        size_t index = std::min(in_bar.size() - 1, static_cast<size_t>(fraction * in_bar.size()));
        return &in_bar[index];
    }
};

// A "chords" block: its bars, and the section they fill (none: the whole song).
struct ChordBlock {
    std::string section;
    std::vector<std::vector<Chord>> bars;
    int line = 0;
};

// Reads the rest of the head line and the body as one run of chords. Both "|" and the end of a
// line close a bar, so a bar can't continue on the next line.
ChordBlock ParseChordBlock(const Block& block) {
    ChordBlock out;
    out.line = block.head.number;
    std::vector<Chord> bar;
    auto close_bar = [&] {
        // Empty bars are dropped, which lets a line begin or end with "|". It also means "C | | G"
        // is two bars, not three; a chord held over a bar has to be written again.
        if (!bar.empty()) out.bars.push_back(bar);
        bar.clear();
    };
    std::vector<SourceLine> lines = {block.head};
    lines.insert(lines.end(), block.body.begin(), block.body.end());
    for (size_t l = 0; l < lines.size(); ++l) {
        const SourceLine& line = lines[l];
        // The first word of the head line is the keyword itself, so it is skipped there and only
        // there.
        for (size_t i = l == 0 ? 1 : 0; i < line.words.size(); ++i) {
            const std::string& word = line.words[i];
            if (word == "|") {
                close_bar();
            } else if (l == 0 && i == 1 && word.rfind("in=", 0) == 0) {
                out.section = word.substr(3);
            } else if (auto chord = ParseChord(word)) {
                bar.push_back(*chord);
            } else {
                throw SourceError(line.number, "not a chord: '" + word + "'");
            }
        }
        close_bar();
    }
    return out;
}

// Every bar's chords: the song-wide progression repeated from bar 1, then each section's own
// progression repeated from the section's first bar.
std::vector<std::vector<Chord>> ResolveChords(const std::vector<ChordBlock>& blocks,
                                              const std::vector<Section>& sections, int bars) {
    // An empty table, as opposed to a table of empty bars, tells ChordAt that the song has no
    // chords at all.
    if (blocks.empty()) return {};
    std::vector<std::vector<Chord>> global;
    for (const ChordBlock& b : blocks)
        if (b.section.empty()) global.insert(global.end(), b.bars.begin(), b.bars.end());
    std::vector<std::vector<Chord>> table(bars);
    if (!global.empty())
        for (int bar = 0; bar < bars; ++bar) table[bar] = global[bar % global.size()];
    // Sections are written after the song-wide chords so that they replace them. Where two blocks
    // cover the same bar, the later one in the source wins. The bars stay inside the table because
    // ParseSection checked them against the same song length.
    for (const ChordBlock& b : blocks) {
        if (b.section.empty()) continue;
        const Section* s = FindSection(sections, b.section);
        if (!s) throw SourceError(b.line, "no section '" + b.section + "'");
        // Also keeps the modulo below from dividing by zero.
        if (b.bars.empty()) throw SourceError(b.line, "chords without a chord");
        for (int i = 0; i < s->bars; ++i) table[s->first_bar + i] = b.bars[i % b.bars.size()];
    }
    return table;
}

// Pitches one pattern word stands for at a moment of the song; empty for drums.
std::vector<int> WordPitches(const std::string& word, const Chord* chord, int octave,
                             const Instrument& inst, int line) {
    std::vector<int> pitches;
    // A word may join several pitches with "+": "1+5" sounds two chord tones at once. Each piece
    // carries its own octave marks.
    size_t pos = 0;
    while (pos < word.size()) {
        size_t plus = word.find('+', pos);
        if (plus == std::string::npos) plus = word.size();
        std::string piece = word.substr(pos, plus - pos);
        pos = plus + 1;
        int shift = 0;
        // Marks are taken off the end one at a time and add up: two apostrophes raise the piece by
        // 24 semitones, and an apostrophe with a comma cancels out.
        while (!piece.empty() && (piece.back() == '\'' || piece.back() == ',')) {
            shift += piece.back() == '\'' ? 12 : -12;
            piece.pop_back();
        }
        auto need_chord = [&]() -> const Chord& {
            if (!chord) throw SourceError(line, "chord tones used but no chords given");
            return *chord;
        };
        // A hit gives exactly one pitch: the instrument's fixed note, or else the C of the octave,
        // which is (4 + 1) * 12 = 60 for octave 4. Octave marks have no effect on it.
        if (piece == "x" || piece == "X" || piece == "o") {
            pitches.push_back(inst.fixed_note >= 0 ? inst.fixed_note : (octave + 1) * 12);
        } else if (piece == "c") {
            const Chord& c = need_chord();
            for (size_t k = 1; k <= c.intervals.size(); ++k)
                pitches.push_back(ChordTone(c, static_cast<int>(k), octave) + shift);
        } else if (piece == "b") {
            // The bass is a pitch class, so it is placed straight into the part's octave: C/E in
            // octave 4 gives 60 + 4 = 64.
            pitches.push_back((octave + 1) * 12 + need_chord().bass + shift);
        } else if (!piece.empty() && piece[0] >= '1' && piece[0] <= '9' && piece.size() == 1) {
            pitches.push_back(ChordTone(need_chord(), piece[0] - '0', octave) + shift);
        } else if (auto midi = ParseNote(piece)) {
            pitches.push_back(*midi + shift);
        } else {
            throw SourceError(line, "unknown pattern word '" + word + "'");
        }
    }
    return pitches;
}

// Walks the whole song step by step, lets the bar plan and the pattern pick a word for each step,
// and appends the resulting notes to out. The pattern repeats until the song ends. instruments
// must be the list taken from table, since the index found in one is used in the other.
void ExpandPart(const Block& block, const InstrumentTable& table,
                const std::vector<Instrument>& instruments, const SongContext& song,
                std::vector<NoteEvent>& out) {
    const SourceLine& head = block.head;
    if (head.words.size() < 2) throw SourceError(head.number, "part needs a name");
    Options o(head.words, 2, head.number);
    // The part's own name serves as the instrument name unless inst= says otherwise, so two parts
    // can share one instrument.
    int inst_index = table.Find(o.Text("inst", head.words[1]), head.number);
    const Instrument& inst = instruments[inst_index];
    int octave = static_cast<int>(o.Number("oct", 4));
    int steps = static_cast<int>(o.Number("steps", song.steps));
    double base_velocity = o.Number("vel", 0.8);
    double gate = o.Number("len", 1.0);
    int transpose = static_cast<int>(o.Number("shift", 0));
    BarPlan plan = ParseBarPlan(o.Text("bars", ""), song.bars, song.sections, head.number);
    o.CheckAllUsed();
    if (steps < 1) throw SourceError(head.number, "steps must be at least 1");

    struct Word {
        std::string text;
        int line;
    };
    // Bar signs in a pattern are only for the reader and are dropped; the words alone set the
    // timing. Each word keeps its line number for errors found later, during expansion.
    std::vector<Word> words;
    for (const auto& line : block.body)
        for (const auto& w : line.words)
            if (w != "|") words.push_back({w, line.number});
    if (words.empty()) throw SourceError(head.number, "part '" + head.words[1] + "' is empty");

    double step_seconds = song.bar_seconds / steps;
    int total_steps = steps * song.bars;
    // Indices are kept, not pointers, because out may move its contents as it grows.
    std::vector<size_t> sounding;  // indices in `out` of the notes the last onset started
    for (int s = 0; s < total_steps; ++s) {
        int bar = s / steps;
        // A silent bar forgets the sounding notes, so a "_" after the gap can't stretch a note
        // from before it.
        if (!plan.on[bar]) {
            sounding.clear();
            continue;
        }
        // The pattern starts afresh at the origin of the bar. With 16 steps and a section starting
        // at bar index 4, step 80 becomes 80 - 64 = 16, the 17th word if there are that many. The
        // difference must not be negative, which holds because an active bar never lies before its
        // origin.
        const Word& w = words[(s - plan.origin[bar] * steps) % words.size()];
        if (w.text == "_") {
            // A tie adds a full step, whatever the gate: with steps of 0.125 s and len=0.5, a note
            // and one "_" last 0.0625 + 0.125 = 0.1875 s.
            for (size_t i : sounding) out[i].duration += step_seconds;
            continue;
        }
        sounding.clear();
        if (w.text == ".") continue;
        std::string text = w.text;
        double velocity = base_velocity;
        // The accent is capped at full velocity, so 0.8 becomes 1.0. It is stripped before "?" is
        // looked for, so a word carrying both ends in "?!".
        if (text.back() == '!') velocity = std::min(1.0, velocity * 1.25), text.pop_back();
        if (text.back() == '?') velocity *= 0.6, text.pop_back();
        // The suffixes are gone by now, so "X!" is accented twice, up to the cap. From the default
        // 0.8, "X" plays at 1.0 and "o" at 0.44.
        if (text == "X") velocity = std::min(1.0, velocity * 1.25);
        if (text == "o") velocity *= 0.55;
        // Taken from the unswung grid, so swing can't push a step into the next chord.
        double fraction = static_cast<double>(s % steps) / steps;
        const Chord* chord = song.ChordAt(bar, fraction);
        double start = s * step_seconds;
        // Odd steps, counted from the start of the song, come late by a share of a step: swing 0.2
        // on steps of 0.125 s delays them by 0.025 s. The duration stays the same.
        if (s % 2 == 1) start += song.swing * step_seconds;
        for (int midi : WordPitches(text, chord, octave, inst, w.line)) {
            sounding.push_back(out.size());
            // The final 0 is the glide. The seed keeps its default until NumberNotes sets it.
            out.push_back({inst_index, static_cast<double>(midi + transpose), start,
                           step_seconds * gate, velocity, 0});
        }
    }
}

// Seeds follow the position in the list, so the same source gives the same seeds every time, while
// inserting a note changes those of the notes after it. Call it once the list is complete.
void NumberNotes(Score& score) {
    uint32_t seed = 1;
    for (NoteEvent& e : score.notes) e.seed = seed++;
}

}  // namespace

// The loop only collects; what depends on the tempo, bar count or sections is worked out after it.
// When a single-value line such as "tempo" appears twice, the last one counts.
Score ParseMusic(std::string_view text, std::string name, const std::string& include_dir) {
    Score score;
    score.name = std::move(name);
    score.loop = true;
    SongContext song;
    InstrumentTable table;
    std::vector<Block> parts;
    double tempo = 120;
    std::vector<SourceLine> master_lines, section_lines;
    std::vector<ChordBlock> chord_blocks;
    for (const Block& block : Blocks(text, include_dir)) {
        const SourceLine& head = block.head;
        const std::string& key = head.words[0];
        if (key == "tempo") {
            tempo = SingleNumber(head);
        } else if (key == "meter") {
            score.beats_per_bar = static_cast<int>(SingleNumber(head));
        } else if (key == "bars") {
            song.bars = static_cast<int>(SingleNumber(head));
        } else if (key == "steps") {
            song.steps = static_cast<int>(SingleNumber(head));
        } else if (key == "swing") {
            song.swing = SingleNumber(head);
        } else if (key == "tail") {
            score.tail = SingleNumber(head);
        } else if (key == "peak") {
            score.master.peak_db = SingleNumber(head);
        } else if (key == "reverb" || key == "delay") {
            master_lines.push_back(head);
        } else if (key == "chords") {
            chord_blocks.push_back(ParseChordBlock(block));
        } else if (key == "section") {
            section_lines.push_back(head);
        } else if (key == "instrument") {
            table.Add(head, block.body);
        } else if (key == "part") {
            parts.push_back(block);
        } else {
            throw SourceError(head.number, "unknown line '" + key + "'");
        }
    }
    // Has to come before the division by tempo and before any table is sized by the bar count.
    if (tempo <= 0 || song.bars < 1 || score.beats_per_bar < 1)
        throw SourceError(0, "tempo, bars and meter must be positive");
    double beat = 60.0 / tempo;
    for (const auto& line : master_lines) ParseMasterLine(line, score.master, beat);
    score.tempo = tempo;
    score.bars = song.bars;
    // At tempo 120 with 4 beats and 8 bars, a beat is 0.5 s, a bar 2 s and the song 16 s.
    song.bar_seconds = beat * score.beats_per_bar;
    score.length = song.bar_seconds * song.bars;
    // Sections are added one by one, because ParseSection checks each name against those already
    // there.
    for (const SourceLine& line : section_lines)
        song.sections.push_back(ParseSection(line.words, song.bars, song.sections, line.number));
    song.chord_bars = ResolveChords(chord_blocks, song.sections, song.bars);
    score.sections = song.sections;
    score.instruments = table.Take();
    for (const Block& part : parts) ExpandPart(part, table, score.instruments, song, score.notes);
    NumberNotes(score);
    return score;
}

// Sets the defaults for an effect before reading, so that "tail" and "peak" lines can replace
// them.
Score ParseEffect(std::string_view text, std::string name, const std::string& include_dir) {
    Score score;
    score.name = std::move(name);
    score.loop = false;
    score.channels = 1;
    score.tail = 0.15;
    score.master.peak_db = -4;
    InstrumentTable table;
    std::vector<SourceLine> note_lines;
    // Stays negative unless a length is given. A given length of zero or less is treated the same
    // way, and the notes then decide.
    double length = -1;
    for (const Block& block : Blocks(text, include_dir)) {
        const SourceLine& head = block.head;
        const std::string& key = head.words[0];
        if (key == "instrument") {
            table.Add(head, block.body);
        } else if (key == "note") {
            note_lines.push_back(head);
        } else if (key == "length") {
            length = SingleNumber(head);
        } else if (key == "tail") {
            score.tail = SingleNumber(head);
        } else if (key == "peak") {
            score.master.peak_db = SingleNumber(head);
        } else if (key == "reverb" || key == "delay") {
            ParseMasterLine(head, score.master, 1.0);
        } else {
            throw SourceError(head.number, "unknown line '" + key + "'");
        }
    }
    score.instruments = table.Take();
    double end = 0;
    for (const auto& line : note_lines) {
        if (line.words.size() < 3) throw SourceError(line.number, "note INSTRUMENT PITCH ...");
        Options o(line.words, 3, line.number);
        NoteEvent e;
        e.instrument = table.Find(line.words[1], line.number);
        // Cents are hundredths of a semitone: A4 with cents=50 becomes 69.5.
        e.midi = NoteOrThrow(line.words[2], line.number) + o.Number("cents", 0) / 100.0;
        e.start = o.Number("at", 0);
        e.duration = o.Number("dur", 0.05);
        e.velocity = o.Number("vel", 0.8);
        e.glide = o.Number("glide", 0);
        o.CheckAllUsed();
        // The effect lasts until the last release has ended: at=0.1, dur=0.05 and a release of 0.2
        // give 0.35 s. The tail is kept apart and not added here.
        end = std::max(end, e.start + e.duration + score.instruments[e.instrument].release);
        score.notes.push_back(e);
    }
    if (score.notes.empty()) throw SourceError(0, "an effect needs at least one note");
    score.length = length > 0 ? length : end;
    NumberNotes(score);
    return score;
}

Score ParseSourceFile(const std::string& path) {
    std::string text = asset_text::ReadFile(path);
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is looked for in the file name alone, so a dot in a folder name doesn't matter.
    // Without one, the whole name is the stem and the extension is empty.
    size_t dot = file.find_last_of('.');
    std::string stem = file.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : file.substr(dot);
    try {
        // Shared pieces live in audio/parts, beside the music and sfx folders.
        std::string parts =
            (slash == std::string::npos ? "." : path.substr(0, slash)) + "/../parts";
        if (ext == ".song") return ParseMusic(text, stem, parts);
        if (ext == ".sfx") return ParseEffect(text, stem, parts);
    } catch (const SourceError& e) {
        // Puts the path in front of the message. The original line number survives only as far as
        // the message text holds it, since the new error carries 0.
        throw SourceError(0, path + ": " + e.what());
    }
    throw SourceError(0, path + ": expected a .song or .sfx file");
}

}  // namespace dg::synth
