/*
 * Checks the reader and writer of string lists in the .NET stream form. Expected and broken
 * streams are put together by hand with the stream builder, so the writer is compared with exact
 * bytes and the reader also meets streams the writer would not produce.
 */
#include "course/string_list_stream.h"

#include <gtest/gtest.h>

#include "stream_builder.h"

namespace dg {
namespace {

using test::Bytes;

const std::string kListClass =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";

// Everything up to the item array, which the caller must append with id 2 because _items refers to
// it. size is the claimed element count and need not match the array.
Bytes ListHeader(int32_t size) {
    Bytes b = test::Header();
    b.U8(4).I32(1).Str(kListClass).I32(3).Str("_items").Str("_size").Str("_version");
    b.U8(6).U8(0).U8(0).U8(8).U8(8);
    return b.Append(test::Ref(2)).I32(size).I32(7);
}

TEST(StringListStreamTest, ThreeIdsWithCapacityFourEndInOneNull) {
    std::vector<uint8_t> bytes = WriteStringListStream({"142", "097", "141"});
    Bytes expected = ListHeader(3);
    // _version is the last integer of the header, low byte first, so changing one byte turns the 7
    // into 3.
    expected.data[expected.data.size() - 4] = 3;  // _version
    expected.U8(17).I32(2).I32(4);
    expected.U8(6).I32(3).Str("142").U8(6).I32(4).Str("097").U8(6).I32(5).Str("141");
    expected.Append(test::Null()).Append(test::End());
    EXPECT_EQ(bytes, expected.data);
    auto read = ReadStringListStream(bytes);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.value, (StringList{"142", "097", "141"}));
}

TEST(StringListStreamTest, RoundTripsAcrossNullRunSizes) {
    for (size_t n : {0, 1, 4, 5, 200, 300, 700}) {
        StringList list;
        for (size_t i = 0; i < n; ++i) list.push_back(std::to_string(i % 250));  // repeats too
        auto read = ReadStringListStream(WriteStringListStream(list));
        ASSERT_TRUE(read) << n << ": " << read.error;
        EXPECT_EQ(*read.value, list) << n;
    }
}

TEST(StringListStreamTest, ReadsOnlyTheFirstSizeElements) {
    Bytes b = ListHeader(2);
    b.U8(17).I32(2).I32(600);
    // The second element refers back to the string with id 3, so it is "a" again. The "b" lies
    // past the size of 2 and is dropped. 3 items and 597 nulls fill the 600 slots.
    b.U8(6).I32(3).Str("a").Append(test::Ref(3)).U8(6).I32(4).Str("b");
    b.U8(14).I32(597).Append(test::End());
    auto read = ReadStringListStream(b.data);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.value, (StringList{"a", "a"}));
}

TEST(StringListStreamTest, RejectsBrokenLists) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::string longText(1000, 'x');
    // One string of 1000 characters used 1000 times would grow a few thousand bytes of input into
    // a million characters, which the reader must refuse.
    Bytes repeated = ListHeader(1000);
    repeated.U8(17).I32(2).I32(1000).U8(6).I32(3).Str(longText);
    for (int i = 1; i < 1000; ++i) repeated.Append(test::Ref(3));
    repeated.Append(test::End());
    // Even with a size of 0 the array has to be consistent: a run of 4 nulls in 3 slots is
    // refused, and so is a huge length with no items behind it.
    const Case cases[] = {
        {"size beyond the array",
         ListHeader(5).U8(17).I32(2).I32(1).Append(test::Null()).Append(test::End())},
        {"null run past the end",
         ListHeader(0).U8(17).I32(2).I32(3).U8(13).U8(4).Append(test::End())},
        {"2^31 slots without data",
         ListHeader(0).U8(17).I32(2).I32(0x7FFFFFFF).Append(test::End())},
        {"item that is the list itself",
         ListHeader(1).U8(17).I32(2).I32(1).Append(test::Ref(1)).Append(test::End())},
        {"course instead of a list",
         test::Header().Append(test::Library()).Append(test::CourseClass(1))},
        {"one long string repeated", repeated},
    };
    for (const Case& c : cases) {
        auto read = ReadStringListStream(c.bytes.data);
        EXPECT_FALSE(read) << c.what;
    }
}

}  // namespace
}  // namespace dg
