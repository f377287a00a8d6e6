#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dg {

// Reading and writing whole files given on a command line or by a player.
// Nothing here throws: a directory, a device that cannot be read, a file
// larger than the caller allows or a full disk comes back as a message that
// names the path and the reason, for the caller to print and exit on.

// The whole file, or nothing with `error` set ("cannot read WHAT PATH:
// reason", `what` saying what the file should be, such as "input script").
// Reads at most `limit` bytes, so an endless source such as /dev/zero stops
// with an error.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t limit, std::string& error,
                                         std::string_view what = {});
// The same for standard input ("-" on a command line).
std::optional<std::string> ReadStandardInput(size_t limit, std::string& error);

// Replaces the file with `data`, atomically as below unless it is a device
// or a pipe; false with `error` set when any byte could not be written or
// the file could not be closed.
bool WriteWholeFile(const std::string& path, std::string_view data, std::string& error);
// The same, but a reader (or a crash) sees either the old file or the whole
// new one, never a part: the data goes to a file beside it that then takes
// its place. The file keeps its permissions.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error);
// Writes `data` to standard output and flushes it.
bool WriteStandardOutput(std::string_view data, std::string& error);
// Flushes what the program printed on standard output (stdio and iostreams):
// output to a full disk or a closed pipe must not end as a success.
bool FlushStandardOutput(std::string& error);

// "16 MB", "4 KB": limits as messages give them.
std::string ByteSizeText(size_t bytes);

}  // namespace dg
