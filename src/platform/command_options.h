#pragma once
// The command line of a tool or demo: flags, options with a value and plain
// words, with --help, --version and mistakes answered alike by every program.
// Header only, so that the build-time asset tools, which do not link the
// game, share it.
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "platform/build_info.h"

namespace dg {

class CommandOptions {
  public:
    // Parse's answer when the program should go on.
    static constexpr int kContinue = -1;
    static constexpr int kUsage = 2;

    CommandOptions(std::string program, std::string usage)
        : _program(std::move(program)), _usage(std::move(usage)) {}

    CommandOptions& Flag(const char* name, bool& out) {
        _options.push_back({name, &out, nullptr});
        return *this;
    }
    CommandOptions& Value(const char* name, std::string& out) {
        _options.push_back({name, nullptr, &out});
        return *this;
    }

    // Reads argv[first] onwards. Plain words (and "-") go to `words`; with
    // none given, any plain word is a mistake. Returns kContinue, or the exit
    // code to end with at once: 0 after printing the help or the version, 2
    // after a mistake, which it has reported.
    int Parse(int argc, char** argv, int first = 1, std::vector<std::string>* words = nullptr) {
        for (int i = first; i < argc; ++i) {
            std::string arg = argv[i];
            if (arg == "--help" || arg == "-h") {
                std::fputs(_usage.c_str(), stdout);
                return 0;
            }
            if (arg == "--version") {
                std::printf("%s\n", VersionLine(_program).c_str());
                return 0;
            }
            if (arg.size() < 2 || arg[0] != '-') {
                if (!words) return Fail("unexpected argument '" + arg + "'");
                words->push_back(arg);
                continue;
            }
            const Option* option = nullptr;
            for (const Option& o : _options)
                if (arg == o.name) option = &o;
            if (!option) return Fail("unknown option '" + arg + "'");
            if (option->flag) {
                *option->flag = true;
            } else {
                if (i + 1 >= argc) return Fail(arg + " needs a value");
                *option->value = argv[++i];
            }
        }
        return kContinue;
    }

    // Reports a mistake on the command line; returns the exit code for it.
    int Fail(const std::string& message) const {
        std::fprintf(stderr, "%s: %s\nRun '%s --help' for usage.\n", _program.c_str(),
                     message.c_str(), _program.c_str());
        return kUsage;
    }
    const std::string& program() const { return _program; }

    // Whether `name` (such as "--port") is one of this program's options, and
    // whether it takes a value (else it is a flag).
    bool Knows(const std::string& name, bool* takesValue = nullptr) const {
        for (const Option& o : _options)
            if (o.name == name) {
                if (takesValue) *takesValue = o.value != nullptr;
                return true;
            }
        return false;
    }

  private:
    struct Option {
        std::string name;
        bool* flag;
        std::string* value;
    };
    std::string _program, _usage;
    std::vector<Option> _options;
};

// A whole number from min to max, and nothing else.
inline bool ParseWholeNumber(const std::string& text, long long min, long long max,
                             long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && out >= min && out <= max;
}

// A decimal number from min to max, and nothing else.
inline bool ParseDecimal(const std::string& text, double min, double max, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && out >= min && out <= max;
}

// "WIDTHxHEIGHT" in pixels, each from 1 to 16384.
inline bool ParseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    long long w = 0, h = 0;
    if (x == std::string::npos || !ParseWholeNumber(text.substr(0, x), 1, 16384, w) ||
        !ParseWholeNumber(text.substr(x + 1), 1, 16384, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Seconds as a decimal ("0.02") or a fraction ("1/60"), above 0 and at most 1.
inline bool ParseFrameSeconds(const std::string& text, double& seconds) {
    auto number = [](const std::string& s, double& v) {
        const char* end = s.data() + s.size();
        auto [ptr, ec] = std::from_chars(s.data(), end, v);
        return !s.empty() && ec == std::errc() && ptr == end;
    };
    size_t slash = text.find('/');
    double a = 0, b = 1;
    if (slash == std::string::npos
            ? !number(text, a)
            : !number(text.substr(0, slash), a) || !number(text.substr(slash + 1), b) || b <= 0)
        return false;
    seconds = a / b;
    return seconds > 0 && seconds <= 1;
}

}  // namespace dg
