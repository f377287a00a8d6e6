#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dg {

// The PNG file of `channels`-byte pixels (1 to 4), rows top first; empty when
// the picture cannot be encoded.
std::string EncodePng(const uint8_t* pixels, int width, int height, int channels);

// Writes opaque RGB from RGBA rows (top first); creates missing folders.
// "-" writes to standard output.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error);
// Writes the encoded picture, checking every byte; "-" is standard output.
bool WritePngFile(const std::string& path, const uint8_t* pixels, int width, int height,
                  int channels, std::string& error);

}  // namespace dg
