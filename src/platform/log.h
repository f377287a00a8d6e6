#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

enum class LogLevel { Info, Warning, Error };

// Plain-text log with warning and error levels. Lines go to stderr unless a
// capture is installed, which tests use to assert on what was reported.
class Log {
  public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // Silences stderr output of info lines (the headless runner prints JSON on stdout).
    static void SetQuiet(bool quiet);
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// While alive, every log line is recorded here (and not printed).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return _lines; }
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { _lines.clear(); }

  private:
    friend class Log;
    std::vector<LogLine> _lines;
    LogCapture* _previous;
};

}  // namespace dg
