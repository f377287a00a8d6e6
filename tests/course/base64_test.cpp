/*
 * Checks Base64 encoding and decoding against fixed pairs, against each other over growing data,
 * and against malformed text that the decoder must refuse with a reason.
 */
#include "course/base64.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Base64Test, StandardVectors) {
    struct Case {
        const char* plain;
        const char* text;
    };
    for (Case c : {Case{"", ""},
                   {"f", "Zg=="},
                   {"fo", "Zm8="},
                   {"foo", "Zm9v"},
                   {"foob", "Zm9vYg=="},
                   {"fooba", "Zm9vYmE="},
                   {"foobar", "Zm9vYmFy"},
                   {"\xfb\xff\xbf", "+/+/"}}) {
        EXPECT_EQ(Base64Encode(Bytes(c.plain)), c.text);
        auto decoded = Base64Decode(c.text);
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(*decoded, Bytes(c.plain));
    }
}

TEST(Base64Test, EveryByteValueRoundTrips) {
    std::vector<uint8_t> all;
    for (int n = 0; n < 3; ++n) {
        // Since 7 is odd, i * 7 + n takes every byte value once per round. With the extra byte the
        // sizes are 257, 514 and 771, which leave 2, 1 and 0 bytes over after groups of three.
        for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i * 7 + n));
        all.push_back(static_cast<uint8_t>(n));
        EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
    }
}

TEST(Base64Test, RejectsWhatIsNotStandardBase64) {
    for (const char* bad : {"abc", "Zg=", "Z===", "Zg==Zg==", "Zm9v\n", "Zm 9", "Zm9-",
                            "====", "Zm=v", "\xff\xff\xff\xff"}) {
        // A new string for each text, so a message can only come from this call.
        std::string error;
        EXPECT_FALSE(Base64Decode(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace dg
