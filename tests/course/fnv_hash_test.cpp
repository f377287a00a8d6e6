#include "course/fnv_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dg {
namespace {

uint64_t ByteByByte(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(FnvHash, PublishedValues) {
    EXPECT_EQ(Fnv1a64({}), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64(Bytes("a")), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64(Bytes("foobar")), 0x85944171f73967e8ull);
}

// Zero runs are skipped four words, then one word at a time: runs shorter
// than, as long as and longer than those strides, at the start, the middle and the end, must all
// hash as the plain byte loop does.
TEST(FnvHash, ZeroRunsHashAsEveryByte) {
    struct Case {
        size_t leading, zeros, trailing;
    };
    const Case cases[] = {{0, 1, 0},  {0, 7, 0},      {0, 8, 0},  {0, 9, 0},  {0, 4096, 0},
                          {3, 1, 3},  {3, 15, 3},     {5, 16, 1}, {1, 17, 2}, {2, 1000, 0},
                          {0, 64, 7}, {9, 63, 9},     {0, 31, 1}, {2, 32, 0}, {1, 33, 4},
                          {1, 0, 1},  {13, 100003, 5}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < c.leading; ++i) bytes.push_back(static_cast<uint8_t>(i * 37 + 1));
        bytes.insert(bytes.end(), c.zeros, 0);
        for (size_t i = 0; i < c.trailing; ++i) bytes.push_back(static_cast<uint8_t>(i * 11 + 200));
        EXPECT_EQ(Fnv1a64(bytes), ByteByByte(bytes))
            << c.leading << " bytes, " << c.zeros << " zeros, " << c.trailing << " bytes";
    }
}

TEST(FnvHash, ScatteredZerosHashAsEveryByte) {
    std::vector<uint8_t> bytes;
    uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        // Mostly zeros with short bursts of others, like a course's cells.
        bytes.push_back((state >> 16) % 5 == 0 ? static_cast<uint8_t>(state >> 24) : 0);
    }
    EXPECT_EQ(Fnv1a64(bytes), ByteByByte(bytes));
}

}  // namespace
}  // namespace dg
