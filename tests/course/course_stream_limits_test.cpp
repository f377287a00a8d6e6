// Course streams come from the course server: a stream from anywhere must not
// exhaust memory or yield a course the game cannot build, and what the reader
// accepts keeps its sizes exactly.
#include <gtest/gtest.h>

#include "course/clone_utility.h"
#include "course/course_limits.h"
#include "course/course_stream.h"
#include "course/stream_text.h"
#include "course/string_list_stream.h"
#include "stream_builder.h"

namespace dg {
namespace {

using test::Bytes;

// A course whose members are all null, then empty string records with ids of
// their own up to `bytes`: the cheapest records a stream can hold, each far
// smaller than the object it becomes.
Bytes SmallRecords(size_t bytes) {
    const Bytes null = test::Null();
    Bytes b = test::Header().Append(test::Library());
    b.Append(test::CourseWithMembers(null, null, null, null));
    for (int32_t id = 3; b.data.size() + 7 <= bytes; ++id) b.U8(6).I32(id).U8(0);
    return b.Append(test::End());
}

// A course of four grids of the given size, written by the game's writer
// unless the size is one the game would not write.
Bytes CourseOfSize(int32_t width, int32_t height) {
    auto grid = [&](int32_t id) {
        Bytes b;
        b.U8(7).I32(id).U8(2).I32(2).I32(width).I32(height).U8(0).U8(8);
        b.data.resize(b.data.size() + static_cast<size_t>(width) * height * 4, 0);
        return b;
    };
    using test::Ref;
    return test::Concat(
        {test::Header(), test::Library(), test::CourseWithMembers(Ref(3), Ref(4), Ref(5), Ref(6)),
         test::LayerClass(3), test::LayerValues(Ref(8)), test::LayerWithId(4, 3),
         test::LayerValues(Ref(10)), grid(5), grid(6), grid(8), grid(10), test::End()});
}

TEST(CourseStreamLimitsTest, HostileStreamsAreRefused) {
    struct Case {
        const char* what;
        Bytes stream;
    };
    const Case cases[] = {
        // 18 MB of small records used to take 231 MB.
        {"longer than any course", SmallRecords(18u << 20)},
        // Under the length cap, but its objects would take many times its size.
        {"many small records", SmallRecords(4u << 20)},
        {"a side past the cap", CourseOfSize(CourseLimits::MAX_SIDE + 1, 1)},
        {"a height past the cap", CourseOfSize(1, CourseLimits::MAX_SIDE + 1)},
    };
    for (const Case& c : cases) {
        auto read = ReadCourseStream(c.stream.data);
        EXPECT_FALSE(read) << c.what;
        EXPECT_FALSE(read.error.empty()) << c.what;
        EXPECT_FALSE(read.otherRoot) << c.what;
    }
}

TEST(CourseStreamLimitsTest, CoursesUpToTheCapsStillRead) {
    // 4 grids of 640 x 640 are 6.5 MB, under the length cap.
    for (auto [w, h] : {std::pair{80, 360}, {640, 640}, {CourseLimits::MAX_SIDE, 4}}) {
        Bytes stream = CourseOfSize(w, h);
        ASSERT_LE(stream.data.size(), CourseLimits::MAX_STREAM_BYTES);
        auto read = ReadCourseStream(stream.data);
        ASSERT_TRUE(read) << w << " x " << h << ": " << read.error;
        EXPECT_EQ(read.value->Width(), w);
        EXPECT_EQ(read.value->railClamp->Height(), h);
    }
    // A small stream of many small objects, as a progress list is, still reads.
    StringList list;
    for (int i = 0; i < 2000; ++i) list.push_back("course" + std::to_string(i));
    auto read = ReadStringListStream(WriteStringListStream(list));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->size(), 2000u);
}

TEST(CourseStreamLimitsTest, TextOfAStreamPastTheCapIsNotDecoded) {
    const size_t capText = (CourseLimits::MAX_STREAM_BYTES + 2) / 3 * 4;
    auto tooLong = StringToObject<CourseModel>(std::string(capText + 4, 'A'));
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error, "the text is longer than any stored stream");
    // Text up to the cap is decoded and then judged as a stream.
    auto atCap = StringToObject<CourseModel>(std::string(capText, 'A'));
    EXPECT_FALSE(atCap);
    EXPECT_NE(atCap.error, tooLong.error);
}

TEST(CourseStreamLimitsTest, OtherRootStopsAtTheRoot) {
    // A string as root, then bytes that are no record at all: the reader tells
    // the stream holds something else instead of reading on.
    Bytes stream = test::Header().U8(6).I32(1).Str("not a course");
    stream.U8(99).U8(99);
    auto read = ReadCourseStream(stream.data);
    EXPECT_FALSE(read);
    EXPECT_TRUE(read.otherRoot) << read.error;
}

TEST(CourseStreamLimitsTest, EmptySidesKeepTheirSize) {
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {0, 0}}) {
        Grid grid(w, h);
        EXPECT_EQ(grid.Width(), w);
        EXPECT_EQ(grid.Height(), h);
        EXPECT_EQ(CloneUtility::DeepClone(grid).Height(), h);
        auto read = ReadCourseStream(CourseOfSize(w, h).data);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.value->railLayer->Width(), w);
        EXPECT_EQ(read.value->railLayer->Height(), h);
        // Written again, the sizes stay.
        auto again = ReadCourseStream(WriteCourseStream(*read.value));
        ASSERT_TRUE(again);
        EXPECT_EQ(again.value->groundLayer->ids->Width(), w);
        EXPECT_EQ(again.value->groundLayer->ids->Height(), h);
    }
    EXPECT_EQ(Grid(-1, 5).Height(), 0);
}

}  // namespace
}  // namespace dg
