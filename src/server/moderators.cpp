/*
 * Reads the moderator list and matches tokens against it. Load reads the file and hands its text
 * to Parse, which accepts the whole list or nothing; Check hashes a token and compares the result
 * with the stored hashes.
 */
#include "server/moderators.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/server/crypto.h"

namespace dg {

std::optional<Moderators> Moderators::Load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the moderator file " + path;
        return std::nullopt;
    }
    // Hashes are no secrets, but whoever may write the file names moderators.
    struct stat info {};
    // Write permission for group or others brings only a warning; the file is still used.
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)))
        std::fprintf(stderr, "driftgrid-server: warning: others may write %s\n", path.c_str());
    std::stringstream text;
    text << file.rdbuf();
    auto parsed = Parse(text.str(), error);
    if (!parsed) error = path + ": " + error;
    return parsed;
}

std::optional<Moderators> Moderators::Parse(const std::string& text, std::string& error) {
    std::vector<Moderator> list;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Without this, a blank line ending in \r\n would not count as empty and would fail the
        // parse.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hex, extra;
        fields >> name >> hex;
        std::optional<std::string> hash = FromHex(hex);
        // 32 bytes are 64 hex digits. A third word on the line is an error too.
        if (name.empty() || !hash || hash->size() != 32 || (fields >> extra)) {
            // The line itself may hold a secret: it is not repeated.
            error = "line " + std::to_string(number) + " is not \"name sha256-hex\"";
            return std::nullopt;
        }
        list.push_back({name, *hash});
    }
    return Moderators(std::move(list));
}

std::optional<std::string> Moderators::Check(const std::string& token) const {
    std::string hash = Sha256(token);
    std::optional<std::string> found;
    // The comparison stands before !found, so it still runs after a match. Of several entries with
    // one hash, the first gives the name.
    for (const Moderator& m : _list)
        if (ConstantTimeEqual(hash, m.tokenHash) && !found) found = m.name;
    return found;
}

}  // namespace dg
