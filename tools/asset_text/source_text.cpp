/*
 * Turns line-based text into words, numbers and key=value settings, and throws SourceError where
 * the text breaks a rule. SplitLines keeps each line's number beside its words, and ParseNumber,
 * ParseInt and Options take such a number so that an error can name the place. Options stores
 * values as plain text and converts them when they are read. Reading a key also marks it as used,
 * so CheckAllUsed belongs after the last read.
 */
#include "source_text.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace dg::asset_text {

SourceError::SourceError(int line, const std::string& message)
    : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message),
      line_(line) {}

std::vector<SourceLine> SplitLines(std::string_view text) {
    std::vector<SourceLine> lines;
    int number = 0;
    size_t pos = 0;
    // Text ending in a newline gives one more pass with an empty line, which is dropped below for
    // having no words.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        // A comment starts at a '#' that begins a word; "fill=#FFC93C" is a colour.
        for (size_t h = raw.find('#'); h != std::string_view::npos; h = raw.find('#', h + 1)) {
            if (h == 0 || raw[h - 1] == ' ' || raw[h - 1] == '\t') {
                raw = raw.substr(0, h);
                break;
            }
        }
        SourceLine line;
        line.number = number;
        // Taken from the raw text, because reading words with >> skips the leading whitespace.
        line.indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
        std::istringstream in{std::string(raw)};
        for (std::string word; in >> word;) line.words.push_back(word);
        if (!line.words.empty()) lines.push_back(std::move(line));
        if (end == text.size()) break;
    }
    return lines;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(0, "cannot read " + path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

namespace {

template <class T>
T ParseWhole(std::string_view word, int line, const char* what) {
    T value{};
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use: "12px" gives 12 with the end before
    // "px", so the end must be checked too.
    if (ec != std::errc() || end != word.data() + word.size())
        throw SourceError(line, std::string(what) + ": '" + std::string(word) + "'");
    return value;
}

}  // namespace

double ParseNumber(std::string_view word, int line) {
    return ParseWhole<double>(word, line, "not a number");
}

int ParseInt(std::string_view word, int line) {
    return ParseWhole<int>(word, line, "not a whole number");
}

// Splits at the first '=', so "a=b=c" is key "a" with value "b=c". An empty value is accepted, and
// a repeated key keeps its last value.
Options::Options(const std::vector<std::string>& words, size_t first, int line) : line_(line) {
    for (size_t i = first; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0)
            throw SourceError(line, "expected key=value, got '" + words[i] + "'");
        values_[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
}

// On a shared key the value from `more` wins; the line number stays this object's.
void Options::Merge(const Options& more) {
    for (const auto& [key, value] : more.values_) values_[key] = value;
}

double Options::Number(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    used_[key] = true;
    return ParseNumber(it->second, line_);
}

std::string Options::Text(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    used_[key] = true;
    return it->second;
}

void Options::CheckAllUsed() const {
    for (const auto& [key, value] : values_)
        if (!used_.count(key)) throw SourceError(line_, "unknown setting '" + key + "'");
}

}  // namespace dg::asset_text
