#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dg {

// SHA-256 of `bytes`: 32 raw bytes.
std::string Sha256(std::string_view bytes);
// Lower-case hex of raw bytes, and back (nothing for anything but hex pairs).
std::string ToHex(std::string_view bytes);
std::optional<std::string> FromHex(std::string_view hex);
// Compares in time that depends only on the lengths, so that a guessed
// secret learns nothing from how long the answer took.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// zlib streams (RFC 1950) for storage, gzip (RFC 1952) for the wire.
std::string ZlibCompress(std::string_view bytes, int level);
// Nothing when `bytes` is no complete zlib stream or inflates past `maxSize`.
std::optional<std::string> ZlibInflate(std::string_view bytes, size_t maxSize);
std::string GzipCompress(std::string_view bytes, int level);

}  // namespace dg
