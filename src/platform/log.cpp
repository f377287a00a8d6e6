/*
 * Routes log lines through Write, which either stores them in the active LogCapture or prints them
 * to stderr. Captures form a stack through `_previous`, so only the newest one receives lines, and
 * they must be destroyed in reverse order of creation.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace dg {

namespace {
LogCapture* g_capture = nullptr;
bool g_quiet = false;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}
}  // namespace

void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}
void Log::SetQuiet(bool quiet) {
    g_quiet = quiet;
}

void Log::Write(LogLevel level, std::string_view line) {
    // Background writers (the editor's draft) may report too.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // Checked before the quiet flag, so info lines are still recorded while quiet.
    if (g_capture) {
        g_capture->_lines.push_back({level, std::string(line)});
        return;
    }
    if (level == LogLevel::Info && g_quiet) return;
    // A string_view need not end in a null character, so its length is passed along.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
}

LogCapture::LogCapture() : _previous(g_capture) {
    g_capture = this;
}
LogCapture::~LogCapture() {
    g_capture = _previous;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& l : _lines)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& l : _lines) n += l.level == level;
    return n;
}

}  // namespace dg
