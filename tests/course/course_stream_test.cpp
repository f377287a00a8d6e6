/*
 * Checks the binary course stream in both directions. Expected streams are put together record by
 * record with the stream_builder helpers and compared byte for byte with the writer's output; the
 * same helpers give the reader layouts that the writer does not produce, and broken ones it must
 * refuse. The layers' cached sizes are part of the stream and are filled by calling Width or
 * Height, so the order of such calls and of writing matters throughout.
 */
#include "course/course_stream.h"

#include <gtest/gtest.h>

#include "course/base64.h"
#include "course/clone_utility.h"
#include "course/server_course_model.h"
#include "stream_builder.h"

namespace dg {
namespace {

using test::Bytes;

// Every kind of cell: each catalog id somewhere on its own layer.
CourseModel EveryKindOfCell() {
    CourseModel course = CourseModel::CreateEmpty();
    course.isFight = true;
    course.duration = 120;
    // Column and row come from the id, so no two ids share a cell: 79 goes to (79, 20), 80 to (0,
    // 30) and 149 to (69, 30). The range includes ids that Validate would clear, such as 45 and
    // 52, which is fine as long as the course is only written and read.
    for (int id = 3; id < 150; ++id) {
        int x = id % 80, y = 20 + id / 80 * 10;
        if (id == 123)
            (*course.railLayer)(x, y) = id;
        else if (id >= 124 && id <= 126)
            (*course.railClamp)(x, y) = id;
        else if (id == 36 || (id >= 37 && id < 138 && id != 127))
            (*course.aboveLayer->ids)(x, y) = id;
        else
            (*course.groundLayer->ids)(x, y) = id;
    }
    return course;
}

// The expected opening of a full course stream, up to the first grid's cells.
Bytes ExpectedOpening(const CourseModel& course) {
    // The root is object 1 and the library 2. The root's members are references to 3 and 4, the
    // layers, and to 5 and 6, the rail and clamp grids, whose records follow later.
    Bytes b = test::Header(1).Append(test::Library(2)).Append(test::CourseClass(1));
    b.Append(test::Ref(3)).Append(test::Ref(4)).Append(test::Ref(5)).Append(test::Ref(6));
    b.U8(course.isFight ? 1 : 0).I32(course.duration);
    b.Append(test::LayerClass(3)).Append(test::Ref(8));
    // The fields are read directly because Width() and Height() would fill an unset cache, and the
    // expected bytes would then differ from what was written.
    b.I32(course.groundLayer->_width).I32(course.groundLayer->_height);
    b.Append(test::LayerWithId(4, 3)).Append(test::Ref(10));
    b.I32(course.aboveLayer->_width).I32(course.aboveLayer->_height);
    return b;
}

Bytes ExpectedStream(const CourseModel& course) {
    Bytes b = ExpectedOpening(course);
    // The grids follow both layer records in the order of their ids: the root's own two first,
    // then the one that each layer refers to.
    b.Append(test::GridArray(5, *course.railLayer)).Append(test::GridArray(6, *course.railClamp));
    b.Append(test::GridArray(8, *course.groundLayer->ids));
    b.Append(test::GridArray(10, *course.aboveLayer->ids)).Append(test::End());
    return b;
}

TEST(CourseStreamTest, EmptyCourseHasTheKnownSizeAndHeader) {
    std::vector<uint8_t> bytes = WriteCourseStream(CourseModel::CreateEmpty());
    // Four grids of 80 x 360 cells at 4 bytes take 460800 bytes, which leaves 471 for everything
    // else. The total divides by three, so the Base64 text is 153757 groups of four characters
    // without padding.
    ASSERT_EQ(bytes.size(), 461271u);
    // A zero tag, then four little-endian integers: the root's id 1, -1, and the version as 1 and
    // 0. The byte after these 17 opens the library record, tagged 12.
    const uint8_t header[17] = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(header, header + 17, bytes.begin()));
    EXPECT_EQ(bytes[17], 12);
    EXPECT_EQ(Base64Encode(bytes).size(), 615028u);
}

TEST(CourseStreamTest, RecordsAndIdsAreExactlyTheKnownSequence) {
    for (const CourseModel& course : {CourseModel::CreateEmpty(), EveryKindOfCell()}) {
        std::vector<uint8_t> bytes = WriteCourseStream(course);
        Bytes expected = ExpectedStream(course);
        // The size has to match first, since std::equal below reads as many bytes from the output
        // as the expected opening holds.
        ASSERT_EQ(bytes.size(), expected.data.size());
        Bytes opening = ExpectedOpening(course);
        ASSERT_TRUE(std::equal(opening.data.begin(), opening.data.end(), bytes.begin()))
            << "class records, member values or ids differ";
        EXPECT_TRUE(bytes == expected.data) << "grid records differ";
    }
}

TEST(CourseStreamTest, CachedSizesAreWrittenAsTheyStand) {
    CourseModel course = CourseModel::CreateEmpty();
    course.Width();  // reads the ground grid, not the layer caches
    std::vector<uint8_t> fresh = WriteCourseStream(course);
    // Asking the layer for its size stores it in the layer, so the same course now writes 80 and
    // 360 where it wrote zeros before.
    course.groundLayer->Width();
    course.groundLayer->Height();
    std::vector<uint8_t> cached = WriteCourseStream(course);
    EXPECT_NE(fresh, cached);
    EXPECT_EQ(cached, ExpectedStream(course).data);
    EXPECT_EQ(course.groundLayer->_width, 80);
}

TEST(CourseStreamTest, RoundTripKeepsEveryField) {
    CourseModel course = EveryKindOfCell();
    // Only the above layer gets a cached size, so the round trip covers a filled cache and, in the
    // ground layer, an unset one.
    course.aboveLayer->_width = 80;
    course.aboveLayer->_height = 360;
    auto read = ReadCourseStream(WriteCourseStream(course));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.value, course);

    CourseModel small(3, 2);
    small.railClamp.reset();
    small.groundLayer->ids.reset();
    read = ReadCourseStream(WriteCourseStream(small));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.value, small);
}

TEST(CourseStreamTest, TextFormRoundTrips) {
    CourseModel course = EveryKindOfCell();
    ServerCourseModel server;
    server.Save(course);
    EXPECT_EQ(server.data, ServerCourseModel::SaveToString(course));
    auto loaded = server.Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, course);
    // Three characters are not valid Base64, so this fails before any stream is read. The next
    // text decodes well but has a list as its root.
    server.data = "abc";
    EXPECT_FALSE(server.Load());
    server.data = ServerCourseModel::ObjectToString(StringList{"142"});
    EXPECT_FALSE(server.Load()) << "a list is not a course";
}

// Streams that other writers may produce, each read to the same course.
TEST(CourseStreamTest, ReaderAcceptsOtherWellFormedLayouts) {
    // Width and height differ and each grid has its one cell at another place, so swapped sides or
    // grids would not compare equal.
    CourseModel course(4, 3);
    (*course.groundLayer->ids)(1, 2) = 3;
    (*course.aboveLayer->ids)(3, 0) = 36;
    (*course.railLayer)(0, 1) = 123;
    (*course.railClamp)(2, 2) = 124;
    course.duration = 30;
    const Grid& g = *course.groundLayer->ids;
    const Grid& a = *course.aboveLayer->ids;
    const Grid& r = *course.railLayer;
    const Grid& c = *course.railClamp;
    auto root = [](int id, int lib, int gl, int al, int rl, int cl) {
        return test::CourseWithMembers(test::Ref(gl), test::Ref(al), test::Ref(rl), test::Ref(cl),
                                       0, 30, id, lib);
    };
    using test::Concat, test::GridArray, test::LayerValues, test::Ref;
    struct Case {
        const char* what;
        Bytes stream;
    };
    std::vector<Case> cases;
    // The rail and clamp grids come before the layers, and the ids are neither the usual ones nor
    // in order, so the reader has to match references by id and not by position.
    cases.push_back({"other ids, reversed trailing records",
                     Concat({test::Header(100), test::Library(7), root(100, 7, 50, 51, 52, 53),
                             GridArray(53, c), GridArray(52, r), test::LayerClass(50, 7),
                             LayerValues(Ref(60)), test::LayerWithId(51, 50), LayerValues(Ref(61)),
                             GridArray(61, a), GridArray(60, g), test::End()})});
    cases.push_back(
        {"second layer as a full class record",
         Concat({test::Header(), test::Library(), root(1, 2, 3, 4, 5, 6), test::LayerClass(3),
                 LayerValues(Ref(8)), test::LayerClass(4), LayerValues(Ref(10)), GridArray(5, r),
                 GridArray(6, c), GridArray(8, g), GridArray(10, a), test::End()})});
    // Each member holds the object itself where a reference would stand, so no records are left to
    // follow the root.
    cases.push_back({"objects written inline",
                     Concat({test::Header(), test::Library(),
                             test::CourseWithMembers(
                                 Concat({test::LayerClass(3), LayerValues(GridArray(8, g), 4, 3)}),
                                 Concat({test::LayerWithId(4, 3), LayerValues(GridArray(10, a))}),
                                 GridArray(5, r), GridArray(6, c), 0, 30),
                             test::End()})});
    for (Case& c : cases) {
        auto read = ReadCourseStream(c.stream.data);
        ASSERT_TRUE(read) << c.what << ": " << read.error;
        EXPECT_EQ(read.value->Width(), 4) << c.what;
        // The inline case stores 4 and 3 as the ground layer's cached size, while the course
        // compared with has zeros. Clearing both lets one comparison serve all cases.
        read.value->groundLayer->_width = read.value->groundLayer->_height = 0;
        EXPECT_EQ(*read.value, course) << c.what;
    }
}

TEST(CourseStreamTest, NullMembersAreLeftMissing) {
    Grid grid(2, 2);
    Bytes stream = test::Header().Append(test::Library()).Append(test::CourseClass(1));
    stream.Append(test::Ref(3)).Append(test::Null()).Append(test::Ref(5)).Append(test::Null());
    stream.U8(1).I32(120);
    stream.Append(test::LayerClass(3)).Append(test::Null()).I32(80).I32(360);
    stream.Append(test::GridArray(5, grid)).Append(test::End());
    auto read = ReadCourseStream(stream.data);
    ASSERT_TRUE(read) << read.error;
    const CourseModel& course = *read.value;
    ASSERT_TRUE(course.groundLayer);
    EXPECT_FALSE(course.groundLayer->ids);
    EXPECT_EQ(course.groundLayer->Width(), 80);
    EXPECT_FALSE(course.aboveLayer);
    EXPECT_TRUE(course.railLayer);
    EXPECT_FALSE(course.railClamp);
    EXPECT_TRUE(course.isFight);
    EXPECT_EQ(course.duration, 120);
}

TEST(CourseStreamTest, CachedSizesZeroAndFullReadToTheSameSize) {
    for (int32_t cached : {0, 1}) {
        CourseModel course = CourseModel::CreateEmpty();
        if (cached) {
            course.groundLayer->Width(), course.groundLayer->Height();
            course.aboveLayer->Width(), course.aboveLayer->Height();
        }
        auto read = ReadCourseStream(WriteCourseStream(course));
        ASSERT_TRUE(read);
        // The field must be checked before Width() is called on the next line, which would fill it
        // in either case.
        EXPECT_EQ(read.value->groundLayer->_width, cached ? 80 : 0);
        EXPECT_EQ(read.value->groundLayer->Width(), 80);
        EXPECT_EQ(read.value->aboveLayer->Height(), 360);
        EXPECT_EQ(read.value->Width(), 80);
        EXPECT_EQ(read.value->Height(), 360);
    }
}

// Hostile or broken streams: nothing comes back, with a reason, and the
// reader neither crashes nor allocates what the bytes cannot hold.
TEST(CourseStreamTest, ReaderRejectsBrokenStreams) {
    std::vector<uint8_t> good = WriteCourseStream(CourseModel(2, 2));
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    Grid grid(1, 1);
    auto huge = test::Header().Append(test::Library());
    huge.Append(test::CourseWithMembers(test::Ref(3), test::Ref(3), test::Ref(5), test::Ref(5)));
    // 65536 x 32768 is one more than a signed 32-bit integer can hold, and at 4 bytes a cell it
    // would ask for 8 GB.
    huge.U8(7).I32(5).U8(2).I32(2).I32(65536).I32(32768).U8(0).U8(8);  // 2^31 cells, no data
    auto selfRef = test::Header().Append(test::Library());
    // Object 1 is the course itself, so each member refers back to its own owner, which is neither
    // a layer nor a grid.
    selfRef.Append(test::CourseWithMembers(test::Ref(1), test::Ref(1), test::Ref(1), test::Ref(1)));
    selfRef.Append(test::End());
    // Null members need no further records, so in the next two streams the wrong name is the only
    // fault.
    const Bytes null = test::Null();
    auto wrongLibrary = test::Header().Append(test::Library(2, "Other, Version=1.0.0.0"));
    wrongLibrary.Append(test::CourseWithMembers(null, null, null, null)).Append(test::End());
    auto wrongClass = test::Header().Append(test::Library());
    wrongClass.Append(test::CourseWithMembers(null, null, null, null, 0, 0, 1, 2, "Course"));
    wrongClass.Append(test::End());
    // The length is stored seven bits to a byte, with the high bit meaning that more follow. These
    // four bytes give 268435455, and no text comes after them.
    auto longString = test::Header().U8(12).I32(2).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x7F);
    std::vector<uint8_t> deep = test::Header().data;
    // Each nine-byte record is an array of one element, and the next record is that element. This
    // nests 100000 levels deep, enough to exhaust the stack of a reader that recurses without a
    // limit.
    for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {16, 1, 0, 0, 0, 1, 0, 0, 0});
    auto gridAsLayer = test::Header().Append(test::Library());
    gridAsLayer.Append(test::CourseWithMembers(test::Ref(5), null, null, null));
    gridAsLayer.Append(test::GridArray(5, grid)).Append(test::End());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"truncated inside a grid", std::vector<uint8_t>(good.begin(), good.end() - 9)},
        {"no header", patched(0, {7})},
        {"another version", patched(9, {2})},
        {"array claiming 2^31 cells", huge.data},
        {"reference to itself", selfRef.data},
        {"wrong library name", wrongLibrary.data},
        {"wrong class name", wrongClass.data},
        {"string length past the end", longString.data},
        {"nesting without end", deep},
        {"grid where a layer belongs", gridAsLayer.data},
        {"unknown record", patched(good.size() - 1, {99})},
    };
    for (const Case& c : cases) {
        auto read = ReadCourseStream(c.bytes);
        EXPECT_FALSE(read) << c.what;
        EXPECT_FALSE(read.error.empty()) << c.what;
    }
}

TEST(CourseStreamTest, DeepCloneSharesNothing) {
    CourseModel course = CourseModel::CreateEmpty();
    course.groundLayer->Width();
    CourseModel copy = CloneUtility::DeepClone(course);
    EXPECT_EQ(copy, course);
    (*copy.groundLayer->ids)(0, 0) = 36;
    (*copy.railLayer)(1, 1) = 123;
    // The copy was changed in both a layer's grid and the rail grid; zeros here show that neither
    // is shared with the original.
    EXPECT_EQ((*course.groundLayer->ids)(0, 0), 0);
    EXPECT_EQ((*course.railLayer)(1, 1), 0);
    EXPECT_EQ(copy.groundLayer->_width, 80);
    EXPECT_FALSE(CloneUtility::DeepClone(std::optional<CourseModel>()));
}

}  // namespace
}  // namespace dg
