/*
 * Turns bytes into base64 text and back with lookup tables that are filled at compile time from
 * one alphabet string. Encoding takes three bytes as a 24-bit group and looks up two characters
 * for each 12-bit half, then finishes a remainder of one or two bytes by hand. Decoding ORs four
 * shifted table values into a group and gathers all groups in one word, so bad characters are
 * found by a single test after the loop. Both directions size their result up front and write
 * through raw pointers, so the length arithmetic has to match the loops exactly.
 */
#include "course/base64.h"

#include <array>
#include <cstring>

namespace dg {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t kInvalid = 0xFFFFFFFFu;

// Two output characters per 12 input bits: halves the table lookups.
struct PairTable {
    std::array<uint16_t, 4096> pairs{};
    constexpr PairTable() {
        for (int i = 0; i < 4096; ++i) {
            auto first = static_cast<uint8_t>(kAlphabet[i >> 6]);
            auto second = static_cast<uint8_t>(kAlphabet[i & 63]);
            // Stored so that a little- or big-endian store writes "first, second".
            pairs[static_cast<size_t>(i)] = static_cast<uint16_t>(first | (second << 8));
        }
    }
};
constexpr PairTable kPairs;

// Per character position, the decoded six bits already shifted into place in
// a 24-bit group; invalid characters set high bits so one test catches them.
struct DecodeTables {
    std::array<std::array<uint32_t, 256>, 4> shifted{};
    constexpr DecodeTables() {
        for (auto& table : shifted) table.fill(kInvalid);
        for (uint32_t v = 0; v < 64; ++v) {
            auto c = static_cast<uint8_t>(kAlphabet[v]);
            shifted[0][c] = v << 18;
            shifted[1][c] = v << 12;
            shifted[2][c] = v << 6;
            shifted[3][c] = v;
        }
    }
};
constexpr DecodeTables kDecode;

void SetError(std::string* error, const char* message) {
    if (error) *error = message;
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
    const size_t n = bytes.size();
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    std::string text((n + 2) / 3 * 4, '\0');
    const uint8_t* in = bytes.data();
    char* out = text.data();
    size_t i = 0;
    for (; i + 3 <= n; i += 3, out += 4) {
        uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        uint16_t high = kPairs.pairs[group >> 12];
        uint16_t low = kPairs.pairs[group & 0xFFF];
        out[0] = static_cast<char>(high & 0xFF);
        out[1] = static_cast<char>(high >> 8);
        out[2] = static_cast<char>(low & 0xFF);
        out[3] = static_cast<char>(low >> 8);
    }
    if (size_t rest = n - i; rest > 0) {
        // A single byte 0x4D becomes group 0x4D0000, whose top two sextets are 19 and 16, so the
        // text is "TQ==".
        uint32_t group = uint32_t{in[i]} << 16;
        if (rest == 2) group |= uint32_t{in[i + 1]} << 8;
        out[0] = kAlphabet[(group >> 18) & 63];
        out[1] = kAlphabet[(group >> 12) & 63];
        out[2] = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out[3] = '=';
    }
    return text;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text, std::string* error) {
    if (text.size() % 4 != 0) {
        SetError(error,
                 "The input is not a valid Base-64 string: its length is not a multiple of 4.");
        return std::nullopt;
    }
    if (text.empty()) return std::vector<uint8_t>{};
    // Reading the second-last character is in bounds because the text is non-empty and its length
    // is a multiple of four.
    size_t padding = text.back() == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
    const size_t groups = text.size() / 4;
    // Eight characters ending in one "=" give 2 * 3 - 1 = 5 bytes.
    std::vector<uint8_t> bytes(groups * 3 - padding);
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    uint8_t* out = bytes.data();
    // A padded last group is left to the code after the loop: "=" has no table value, and writing
    // three bytes for it would run past the end.
    const size_t fullGroups = padding ? groups - 1 : groups;
    uint32_t bad = 0;
    for (size_t g = 0; g < fullGroups; ++g, in += 4, out += 3) {
        uint32_t group = kDecode.shifted[0][in[0]] | kDecode.shifted[1][in[1]] |
                         kDecode.shifted[2][in[2]] | kDecode.shifted[3][in[3]];
        bad |= group;
        out[0] = static_cast<uint8_t>(group >> 16);
        out[1] = static_cast<uint8_t>(group >> 8);
        out[2] = static_cast<uint8_t>(group);
    }
    if (padding) {
        uint32_t group = kDecode.shifted[0][in[0]] | kDecode.shifted[1][in[1]];
        if (padding == 1) group |= kDecode.shifted[2][in[2]];
        bad |= group;
        out[0] = static_cast<uint8_t>(group >> 16);
        if (padding == 1) out[1] = static_cast<uint8_t>(group >> 8);
    }
    // Valid groups fit in 24 bits, so a set bit above them means some character had no value. This
    // also rejects "=" anywhere but in the counted padding.
    if (bad & 0xFF000000u) {
        SetError(error,
                 "The input is not a valid Base-64 string: it contains a character outside the "
                 "alphabet or misplaced padding.");
        return std::nullopt;
    }
    return bytes;
}

}  // namespace dg
