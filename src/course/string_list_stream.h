#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "course/stream_result.h"

namespace dg {

using StringList = std::vector<std::string>;

// A list of strings in the same binary object stream format as courses (the
// stored form of the story progress list).
std::vector<uint8_t> WriteStringListStream(const StringList& list);
// Reads the first `_size` strings of the list's array. Null slots among them
// are skipped: they name nothing.
StreamResult<StringList> ReadStringListStream(std::span<const uint8_t> bytes);

}  // namespace dg
