#pragma once
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dg::asset_text {

// A problem in a source file, with the line it was found on (1-based, 0 if none).
class SourceError : public std::runtime_error {
  public:
    SourceError(int line, const std::string& message);
    int line() const { return line_; }

  private:
    int line_;
};

// One meaningful line of a source: comments ('#' to the end) and blanks removed.
struct SourceLine {
    int number = 0;         // 1-based line in the file
    bool indented = false;  // began with whitespace: continues the block above
    std::vector<std::string> words;
};

std::vector<SourceLine> SplitLines(std::string_view text);
std::string ReadFile(const std::string& path);  // throws SourceError when unreadable

double ParseNumber(std::string_view word, int line);
int ParseInt(std::string_view word, int line);

// "key=value" words after the leading ones; a word without '=' is an error.
class Options {
  public:
    Options() = default;
    Options(const std::vector<std::string>& words, size_t first, int line);
    void Merge(const Options& more);

    bool Has(const std::string& key) const { return values_.count(key) != 0; }
    double Number(const std::string& key, double fallback) const;
    std::string Text(const std::string& key, const std::string& fallback) const;
    // Every key must have been read: a typo in a source should not pass silently.
    void CheckAllUsed() const;
    int line() const { return line_; }

  private:
    std::map<std::string, std::string> values_;
    mutable std::map<std::string, bool> used_;
    int line_ = 0;
};

}  // namespace dg::asset_text
