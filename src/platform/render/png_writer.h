#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dg {

// Writes opaque RGB from RGBA rows (top first); creates missing folders.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error);

}  // namespace dg
