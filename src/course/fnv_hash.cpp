#include "course/fnv_hash.h"

#include <cstring>

namespace dg {

namespace {

constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kPrime = 0x100000001b3ull;

// kPrime to the power `n`, modulo 2^64 like the hash itself.
uint64_t PrimePower(size_t n) {
    uint64_t result = 1, base = kPrime;
    for (; n != 0; n >>= 1) {
        if (n & 1) result *= base;
        base *= base;
    }
    return result;
}

// Where the run of zero bytes that starts at `from` ends.
size_t ZeroRunEnd(std::span<const uint8_t> bytes, size_t from) {
    size_t i = from;
    // Four words at a time through the long runs, then one, then bytes.
    for (uint64_t w[4]; i + sizeof w <= bytes.size(); i += sizeof w) {
        std::memcpy(w, bytes.data() + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) != 0) break;
    }
    for (uint64_t word = 0; i + sizeof word <= bytes.size(); i += sizeof word) {
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (word != 0) break;
    }
    while (i < bytes.size() && bytes[i] == 0) ++i;
    return i;
}

}  // namespace

uint64_t Fnv1a64(std::span<const uint8_t> bytes) {
    uint64_t h = kOffsetBasis;
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] != 0) {
            h ^= bytes[i++];
            h *= kPrime;
            continue;
        }
        const size_t end = ZeroRunEnd(bytes, i);
        h *= PrimePower(end - i);
        i = end;
    }
    return h;
}

}  // namespace dg
