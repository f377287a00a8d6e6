/*
 * Checks that an id survives the trip to share code and back, that loosely typed codes still read
 * as the same id, and that altered or malformed ones decode to nothing.
 */
#include "course/share_code.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

TEST(ShareCode, RoundTripsAndReadsWhatPlayersType) {
    for (int id : {0, 1, 31, 32, 1000, 123456, 2147483647}) {
        std::string code = ShareCode::Encode(id);
        EXPECT_GE(code.size(), 5u);
        EXPECT_EQ(ShareCode::Decode(code), id) << code;
    }
    EXPECT_EQ(ShareCode::Encode(-1), "");
    std::string code = ShareCode::Encode(1000);  // "00Z8" and its check digit
    // The letter o takes the place of the second zero; the dash, the space and the lower case must
    // change nothing either.
    std::string typed = "0o-z8 " + code.substr(4);
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(ShareCode::Decode(typed), 1000);
}

TEST(ShareCode, RefusesMistypedAndForeignCodes) {
    std::string code = ShareCode::Encode(4242);
    std::string swapped = code;
    std::swap(swapped[1], swapped[2]);
    std::string changed = code;
    // Takes 8 where the character is already 7, so the copy is bound to differ.
    changed[3] = changed[3] == '7' ? '8' : '7';
    for (const std::string& bad :
         {swapped, changed, std::string(""), std::string("12"), std::string("U0000"),
          std::string("%27;--"), std::string("ZZZZZZZZZ"), code + "0"}) {
        if (bad == code) continue;
        EXPECT_FALSE(ShareCode::Decode(bad)) << bad;
    }
}

}  // namespace
}  // namespace dg
