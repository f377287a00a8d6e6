/*
 * Saves courses into an asset and loads them back, checking that the decoded course is cached
 * until the next Save and that bytes which are no course load as the empty one.
 */
#include "course/course_asset.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace dg {
namespace {

TEST(CourseAssetTest, LoadDecodesOnceAndFallsBackToTheEmptyCourse) {
    LogCapture log;
    CourseModel course(6, 4);
    course.isFight = true;
    (*course.railLayer)(1, 1) = 123;

    CourseAsset asset;
    asset.Save(course);
    EXPECT_TRUE(asset.isFight);
    const CourseModel& loaded = asset.Load();
    EXPECT_EQ(loaded, course);
    // Comparing addresses tells the cached object from an equal copy. The reference must not be
    // used after the next Save, which drops that cache.
    EXPECT_EQ(&asset.Load(), &loaded) << "decoded once, then cached";

    asset.Save(CourseModel::CreateEmpty());
    EXPECT_FALSE(asset.isFight);
    EXPECT_FALSE(asset._cacheCourse) << "saving drops the cache";

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    for (const Case& c :
         {Case{"no bytes", {}}, Case{"broken bytes", {0, 1, 2}},
          Case{"a list, not a course", CourseAsset::ObjectToByteArray(StringList{"142"})}}) {
        // A new asset has no cached course, so Load has to decode the bytes set here.
        CourseAsset broken;
        broken._data = c.data;
        EXPECT_EQ(broken.Load(), CourseModel::CreateEmpty()) << c.what;
    }
    EXPECT_EQ(CourseAsset::ByteArrayToObject<StringList>(
                  CourseAsset::ObjectToByteArray(StringList{"1", "2"})),
              (StringList{"1", "2"}));
}

}  // namespace
}  // namespace dg
