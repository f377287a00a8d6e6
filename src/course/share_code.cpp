/*
 * Encode writes the id in base 32, pads it to four digits and appends a check digit; Decode brings
 * typed characters to the same digits and verifies them before computing the id.
 */
#include "course/share_code.h"

#include <cstdint>

namespace dg {

namespace {

constexpr const char* DIGITS = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int MIN_DIGITS = 4;

int Value(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    for (int i = 0; i < 32; ++i)
        if (DIGITS[i] == c) return i;
    return -1;
}

// Weighted so that a swapped pair of digits changes it too.
int Check(const std::string& digits) {
    // Id 1 gives 0001 with the sum 1 * 4, so the code is 00014; with two digits swapped, 0010
    // would need 3.
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) sum += Value(digits[i]) * static_cast<int>(i + 1);
    return sum % 32;
}

}  // namespace

std::string ShareCode::Encode(int courseId) {
    if (courseId < 0) return "";
    std::string digits;
    auto v = static_cast<uint32_t>(courseId);
    do {
        digits.insert(digits.begin(), DIGITS[v % 32]);
        v /= 32;
    } while (v > 0);
    while (digits.size() < MIN_DIGITS) digits.insert(digits.begin(), '0');
    return digits + DIGITS[Check(digits)];
}

std::optional<int> ShareCode::Decode(const std::string& code) {
    std::string digits;
    for (char c : code) {
        if (c == ' ' || c == '-') continue;
        if (Value(c) < 0) return std::nullopt;
        digits += DIGITS[Value(c)];
    }
    // Seven digits and the check: the largest int needs seven, but seven can also hold up to 2^35
    // - 1, hence the later range test.
    if (digits.size() < MIN_DIGITS + 1 || digits.size() > 8) return std::nullopt;
    char check = digits.back();
    digits.pop_back();
    if (DIGITS[Check(digits)] != check) return std::nullopt;
    uint64_t id = 0;
    for (char c : digits) id = id * 32 + static_cast<uint64_t>(Value(c));
    if (id > INT32_MAX) return std::nullopt;
    return static_cast<int>(id);
}

}  // namespace dg
