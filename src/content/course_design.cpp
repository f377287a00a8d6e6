/*
 * Turns the text of a hand-written design into a CourseDesign, or into one message for the first
 * mistake. Each line is checked and stored as it is read; rules that depend on several lines wait
 * until the text has ended, because keys may come in any order. The reader's methods share the
 * current line number, the error and the half-built design, and a false result from one of them
 * ends the reading.
 */
#include "content/course_design.h"

#include <charconv>
#include <sstream>

namespace dg {

namespace {

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    // A blank string leaves here, because substr would throw on npos.
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The whole string must be the number: "5x" stops before the end and is refused, as is "+5". `out`
// may already be overwritten when this returns false.
bool WholeNumber(const std::string& s, int low, int high, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= low && out <= high;
}

// As WholeNumber, for fractions; "nan" parses but fails both comparisons, so it is refused too.
bool Number(const std::string& s, float low, float high, float& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= low && out <= high;
}

std::string PieceNames() {
    std::string out;
    for (int p = 0; p < static_cast<int>(Piece::COUNT); ++p)
        out += std::string(p ? ", " : "") + InfoOf(static_cast<Piece>(p)).name;
    return out;
}

class DesignReader {
  public:
    // Good for one text: the line number, seen keys and design are not reset between reads.
    explicit DesignReader(std::string file) : _file(std::move(file)) {}

    DesignParse Read(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) {
            ++_line;
            if (!Line(raw)) return {std::nullopt, _error};
        }
        if (!Finish()) return {std::nullopt, _error};
        return {_design, {}};
    }

  private:
    // Returns false so that a check can report and leave in one statement. Without `line` the
    // message names the line being read.
    bool Fail(const std::string& what, int line = -1) {
        _error = _file + ":" + std::to_string(line < 0 ? _line : line) + ": " + what;
        return false;
    }

    bool Line(const std::string& raw) {
        // Runs on the raw line, so comments are checked too. As unsigned char, the bytes of UTF-8
        // letters are above 0x7F and pass; as signed ones they could count as below 0x20.
        for (unsigned char c : raw)
            if (c < 0x20 && c != '\t' && c != '\r') return Fail("a control character");
        std::string line = Trim(raw);
        // '#' opens a comment only at the start of a line: "name: Run #2" keeps its "#2".
        if (line.empty() || line[0] == '#') return true;
        // Split at the first colon, so a value may hold more of them: "idea: fast: then slow"
        // gives "fast: then slow".
        size_t colon = line.find(':');
        if (colon == std::string::npos) return Fail("expected 'key: value', got '" + line + "'");
        std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        if (value.empty()) return Fail("'" + key + "' has no value");
        // Handled before the check for repeats, since a design names many pieces.
        if (key == "piece") return PieceLine(value);
        for (const std::string& seen : _seen)
            if (seen == key) return Fail("'" + key + "' is given twice");
        _seen.push_back(key);
        if (key == "name") {
            _design.name = value;
        } else if (key == "idea") {
            _design.idea = value;
        } else if (key == "tier") {
            if (!WholeNumber(value, GeneratorSettings::MIN_TIER, GeneratorSettings::MAX_TIER,
                             _design.tier))
                return Fail("tier takes a whole number from 1 to 10, got '" + value + "'");
        } else if (key == "fight") {
            if (value != "yes" && value != "no")
                return Fail("fight takes yes or no, got '" + value + "'");
            _design.fight = value == "yes";
        } else if (key == "shape") {
            if (value == "road")
                _design.shape = DesignShape::ROAD;
            else if (value == "arena")
                _design.shape = DesignShape::ARENA;
            else if (value == "forks")
                _design.shape = DesignShape::FORKS;
            else
                return Fail("shape takes road, arena or forks, got '" + value + "'");
        } else if (key == "width") {
            if (!Number(value, kMinWidth, kMaxWidth, _design.width))
                return Fail("width takes a number of cells from 3 to 14, got '" + value + "'");
        } else {
            return Fail("unknown key '" + key + "'");
        }
        return true;
    }

    // "NAME", "NAME at 0.4" or "NAME band 2".
    bool PieceLine(const std::string& value) {
        DesignPiece piece;
        piece.line = _line;
        std::string name = value;
        // The last match counts. In "magnet at 0.4" it is at 6, so the number starts at 6 + 4 = 10
        // and the name is the first 6 characters.
        size_t at = value.rfind(" at ");
        size_t band = value.rfind(" band ");
        if (at != std::string::npos && band != std::string::npos)
            return Fail("a piece takes 'at' (plain course) or 'band' (fight course), not both");
        if (at != std::string::npos) {
            std::string where = Trim(value.substr(at + 4));
            if (!Number(where, 0, 1, piece.at))
                return Fail("'at' takes a part of the way from 0 to 1, got '" + where + "'");
            name = Trim(value.substr(0, at));
        } else if (band != std::string::npos) {
            std::string which = Trim(value.substr(band + 6));
            if (!WholeNumber(which, 1, 4, piece.band))
                return Fail("'band' takes a middle band from 1 to 4, got '" + which + "'");
            name = Trim(value.substr(0, band));
        }
        std::optional<Piece> known = PieceNamed(name);
        if (!known) return Fail("unknown piece '" + name + "' (pieces: " + PieceNames() + ")");
        piece.piece = *known;
        _design.pieces.push_back(piece);
        return true;
    }

    // What only the whole design can tell.
    bool Finish() {
        // A missing key has no line of its own, so the message names the last line read.
        if (_design.name.empty()) return Fail("the design has no 'name'", _line);
        if (_design.idea.empty()) return Fail("the design has no 'idea'", _line);
        if (_design.pieces.empty()) return Fail("the design has no 'piece'", _line);
        // Below every valid `at`, so a first piece at 0 passes.
        float last = -1;
        for (const DesignPiece& p : _design.pieces) {
            const PieceInfo& info = InfoOf(p.piece);
            // Checked here and not in PieceLine, because "fight: yes" may stand below the pieces.
            if (_design.fight) {
                if (p.at >= 0)
                    return Fail("a fight course places pieces by 'band', not 'at'", p.line);
                if (p.band == 0)
                    return Fail("a fight course's piece needs 'band 1' to 'band 4'", p.line);
                if (!info.inBands)
                    return Fail(std::string("the ") + info.name + " cannot go in a fight band",
                                p.line);
                // Bands need no order: a piece for band 3 may come before one for band 1.
                continue;
            }
            if (p.band != 0) return Fail("'band' is for fight courses (fight: yes)", p.line);
            // Equal places pass. A piece without `at` leaves `last` alone: 0.5, none, 0.3 still
            // fails at the third.
            if (p.at >= 0 && p.at < last)
                return Fail("pieces go in order from start to finish: 'at' went back", p.line);
            if (p.at >= 0) last = p.at;
        }
        return true;
    }

    // The width message spells these limits out, so change both together.
    static constexpr float kMinWidth = 3, kMaxWidth = 14;

    std::string _file;
    int _line = 0;
    std::string _error;
    std::vector<std::string> _seen;
    CourseDesign _design;
};

}  // namespace

// The match is exact, capitals and inner spaces included.
std::optional<Piece> PieceNamed(const std::string& name) {
    for (int p = 0; p < static_cast<int>(Piece::COUNT); ++p)
        if (name == InfoOf(static_cast<Piece>(p)).name) return static_cast<Piece>(p);
    return std::nullopt;
}

DesignParse ParseCourseDesign(const std::string& text, const std::string& file) {
    return DesignReader(file).Read(text);
}

}  // namespace dg
