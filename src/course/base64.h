#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string Base64Encode(std::span<const uint8_t> bytes);
// Strict decoding: the length must be a multiple of four and only the last
// one or two characters may be "="; anything else fails with `error` set.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text,
                                                 std::string* error = nullptr);

}  // namespace dg
