#pragma once
// Moderator tokens, kept only as SHA-256 hashes in a file that the server is
// given on its command line. One moderator a line: a name, a space, the
// token's SHA-256 in hex. Blank lines and lines starting with "#" are skipped.
#include <optional>
#include <string>
#include <vector>

namespace dg {

struct Moderator {
    std::string name;
    std::string tokenHash;  // 32 raw bytes
};

class Moderators {
  public:
    Moderators() = default;
    explicit Moderators(std::vector<Moderator> list) : _list(std::move(list)) {}
    // Reads the file; nothing with `error` set when a line is malformed.
    static std::optional<Moderators> Load(const std::string& path, std::string& error);
    // Parses the file's text (for tests and Load).
    static std::optional<Moderators> Parse(const std::string& text, std::string& error);

    // The moderator whose token this is. Every entry is compared, in
    // constant time, so the time taken tells nothing about the token.
    std::optional<std::string> Check(const std::string& token) const;
    bool empty() const { return _list.empty(); }

  private:
    std::vector<Moderator> _list;
};

}  // namespace dg
