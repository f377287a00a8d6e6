#include "server/config_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

namespace dg {
namespace {

// Larger than any real config; a wrong path (a log, a database) is refused
// before it is read whole.
constexpr long long kMaxConfigBytes = 1 << 20;

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsKey(const std::string& key) {
    if (key.empty() || !std::isalnum(static_cast<unsigned char>(key[0]))) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool FlagValue(const std::string& value, bool& on) {
    std::string v = value;
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (v == "yes" || v == "true" || v == "on" || v == "1") return on = true, true;
    if (v == "no" || v == "false" || v == "off" || v == "0") return on = false, true;
    return false;
}

}  // namespace

bool DatabaseUrlHasPassword(const std::string& url) {
    std::string lower = url;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // URL form: postgresql://user:secret@host/db.
    for (const char* scheme : {"postgresql://", "postgres://"}) {
        if (lower.rfind(scheme, 0) != 0) continue;
        size_t start = std::string(scheme).size();
        size_t end = lower.find_first_of("/?", start);
        std::string authority = lower.substr(start, end == std::string::npos ? end : end - start);
        size_t at = authority.rfind('@');
        if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
            return true;
    }
    // password=... as a conninfo keyword or a URL parameter.
    for (size_t at = lower.find("password"); at != std::string::npos;
         at = lower.find("password", at + 1)) {
        size_t next = lower.find_first_not_of(" \t", at + 8);
        if (next != std::string::npos && lower[next] == '=') return true;
    }
    return false;
}

bool ParseConfigText(const std::string& text, const std::string& name,
                     const CommandOptions& options, ConfigFileResult& result, std::string& error) {
    std::map<std::string, int> seen;  // key: the line it was set on
    size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    int number = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string where = name + ":" + std::to_string(number) + ": ";
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        size_t equals = trimmed.find('=');
        if (equals == std::string::npos) {
            error = where + "expected 'key = value' (a long option of the server without its --)";
            return false;
        }
        std::string key = Trim(trimmed.substr(0, equals));
        std::string value = Trim(trimmed.substr(equals + 1));
        if (key.rfind("--", 0) == 0) {
            error = where + "write the key without its leading -- ('" + key.substr(2) + " = ...')";
            return false;
        }
        if (!IsKey(key)) {
            error = where + "a key is lower-case letters, digits and dashes";
            return false;
        }
        if (key == "config") {
            error = where + "a config file cannot name another config file";
            return false;
        }
        bool takesValue = false;
        if (!options.Knows("--" + key, &takesValue)) {
            error = where + "unknown setting '" + key + "' (" + options.program() +
                    " --help lists the options; write them here without their --)";
            return false;
        }
        if (auto first = seen.find(key); first != seen.end()) {
            error = where + "'" + key + "' is set twice (first on line " +
                    std::to_string(first->second) + ")";
            return false;
        }
        seen[key] = number;
        bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
        if (quoted) value = value.substr(1, value.size() - 2);
        if (!takesValue) {
            bool on = false;
            if (quoted || !FlagValue(value, on)) {
                error = where + "'" + key + "' is a flag: yes or no";
                return false;
            }
            if (on) result.arguments.push_back("--" + key);
        } else {
            if (value.empty() && !quoted) {
                error = where + "'" + key + "' has no value (\"\" for an empty one)";
                return false;
            }
            result.arguments.push_back("--" + key);
            result.arguments.push_back(value);
        }
        if (end == text.size()) break;
    }
    return true;
}

bool ReadConfigFile(const std::string& path, const CommandOptions& options,
                    ConfigFileResult& result, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = "cannot read the config file " + path;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "the config file " + path + " is not a regular file";
        return false;
    }
    if (info.st_size > kMaxConfigBytes) {
        error = "the config file " + path + " is larger than 1 MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (!in.good() && !in.eof()) {
        error = "cannot read the config file " + path;
        return false;
    }
    if (!ParseConfigText(text, path, options, result, error)) return false;
    // A password belongs in ~/.pgpass or PGPASSWORD, not in a file every user reads.
    for (size_t i = 0; i + 1 < result.arguments.size(); ++i)
        if (result.arguments[i] == "--database" &&
            DatabaseUrlHasPassword(result.arguments[i + 1]) && (info.st_mode & S_IROTH))
            result.warnings.push_back(
                path +
                " holds a database password and every user may read it: keep the password "
                "in the server account's ~/.pgpass or in PGPASSWORD instead");
    return true;
}

bool ExpandConfigFile(int argc, char** argv, const CommandOptions& options,
                      std::vector<std::string>& expanded, std::vector<std::string>& warnings,
                      std::string& error) {
    std::vector<std::string> rest;
    std::string path;
    bool found = false, helpOrVersion = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--config") {
            if (i + 1 >= argc) {
                error = "--config needs a value";
                return false;
            }
            if (found) {
                error = "--config is given twice";
                return false;
            }
            found = true;
            path = argv[++i];
            continue;
        }
        helpOrVersion = helpOrVersion || arg == "--help" || arg == "-h" || arg == "--version";
        rest.push_back(arg);
        // Another option's value is never taken for --config.
        bool takesValue = false;
        if (options.Knows(arg, &takesValue) && takesValue && i + 1 < argc)
            rest.push_back(argv[++i]);
    }
    expanded.assign(argv, argv + std::min(argc, 1));
    if (found && !helpOrVersion) {
        ConfigFileResult result;
        if (!ReadConfigFile(path, options, result, error)) return false;
        expanded.insert(expanded.end(), result.arguments.begin(), result.arguments.end());
        warnings.insert(warnings.end(), result.warnings.begin(), result.warnings.end());
    }
    expanded.insert(expanded.end(), rest.begin(), rest.end());
    return true;
}

int ParseWithConfigFile(CommandOptions& options, int argc, char** argv,
                        std::vector<std::string>* words) {
    std::vector<std::string> arguments, warnings;
    std::string error;
    if (!ExpandConfigFile(argc, argv, options, arguments, warnings, error))
        return options.Fail(error);
    for (const std::string& w : warnings)
        std::fprintf(stderr, "%s: warning: %s\n", options.program().c_str(), w.c_str());
    std::vector<char*> expanded;
    for (std::string& a : arguments) expanded.push_back(a.data());
    return options.Parse(static_cast<int>(expanded.size()), expanded.data(), 1, words);
}

}  // namespace dg
