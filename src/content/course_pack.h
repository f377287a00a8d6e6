#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dg {

// Story courses ship as gzip files of their stream bytes: a 461 kB stream of
// mostly empty cells packs into a few kB, and `zcat` still reads it.
std::vector<uint8_t> PackCourseBytes(std::span<const uint8_t> stream);

// The stream back from a gzip file; nothing, with `error` set, when the data
// is not gzip, is cut short or would unpack past `limit` bytes.
std::optional<std::vector<uint8_t>> UnpackCourseBytes(std::span<const uint8_t> packed, size_t limit,
                                                      std::string& error);

}  // namespace dg
