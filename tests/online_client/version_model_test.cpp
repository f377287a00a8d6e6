/*
 * Pins how VersionModel turns text into a three-part version and back. Missing parts become zero,
 * Parse throws an ArgumentError on malformed text, and FromText logs an error and returns a
 * fallback instead.
 */
#include "online/version_model.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace dg {
namespace {

TEST(VersionModel, ParsesOneToThreeWholeNumbers) {
    struct Case {
        const char* text;
        VersionModel version;
    };
    const Case cases[] = {
        {"7", {7, 0, 0}}, {"1.2", {1, 2, 0}}, {"3.10.25", {3, 10, 25}}, {"0.0.0", {0, 0, 0}}};
    for (const Case& c : cases) EXPECT_EQ(VersionModel::Parse(c.text), c.version) << c.text;
    EXPECT_EQ(VersionModel::Parse("3.10.25").ToString(), "v3.10.25");
    EXPECT_EQ(VersionModel::Parse("4").ToString(), "v4.0.0");
}

TEST(VersionModel, MalformedTextsThrowAndTheCurrentVersionFallsBack) {
    // The last text is all digits, but 99999999999 does not fit in 32 bits, so overflow counts as
    // malformed too.
    for (const char* text : {"1.2.3.4", "", "1..2", "a.b", "1.-2", "1.2 ", "99999999999"}) {
        try {
            VersionModel::Parse(text);
            ADD_FAILURE() << text;
        } catch (const VersionModel::ArgumentError& e) {
            EXPECT_STREQ(e.what(), "Malformed version: expected x.xx.xx");
            EXPECT_EQ(e.paramName, "-version");
        }
    }
    // Created before FromText runs, so the error logged on the way to 3.0.0 is caught.
    LogCapture log;
    EXPECT_EQ(VersionModel::FromText("one"), (VersionModel{3, 0, 0}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[MainManager] Couldn't retrieve version"));
    EXPECT_EQ(VersionModel::GetCurrentVersion().ToString(), std::string("v") + DRIFTGRID_VERSION);
}

}  // namespace
}  // namespace dg
