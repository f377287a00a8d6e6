/*
 * Checks how the server treats what clients send: names, course data, JSON bodies and numbers in
 * queries. It also covers the JSON writer, the rate limiter, moderator tokens and zlib packing.
 * Most tests run a table of inputs through one function and expect either a cleaned value or a
 * refusal, and several also require an error text. The tests build their own data and can run in
 * any order; only the course tests share a setup, which runs once for their suite.
 */
#include <gtest/gtest.h>

#include "course/course_model.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/stream_text.h"
#include "platform/server/crypto.h"
#include "server/json_writer.h"
#include "server/moderators.h"
#include "server/rate_limit.h"
#include "server/requests.h"
#include "server/validation.h"

namespace dg {
namespace {

// A username is accepted or refused, and trimming outer spaces is the only repair. Length is 3 to
// 16 code points, not bytes: "Zoë" passes with 3 in 4 bytes, and 15 times "é" passes with 30
// bytes. A trailing newline is refused, not trimmed.
TEST(Username, Rules) {
    struct Case {
        std::string in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"Neo", "Neo"},
        {"  Neo  ", "Neo"},
        {"Ab", std::nullopt},      // 2 code points
        {"Zoë", "Zoë"},            // 3 code points in 4 bytes
        {"Łukasz", "Łukasz"},      // Latin Extended-A
        {"Δημήτρης", "Δημήτρης"},  // Greek
        {"Сергей_1", "Сергей_1"},  // Cyrillic
        {"a.b-c d_e", "a.b-c d_e"},
        {std::string(16, 'x'), std::string(16, 'x')},
        {std::string(17, 'x'), std::nullopt},
        {"ééééééééééééééé", "ééééééééééééééé"},  // 15 code points, 30 bytes
        {"<script>", std::nullopt},
        {"name\n", std::nullopt},
        {"Robert'); DROP", std::nullopt},
        {"a×b", std::nullopt},  // a sign, not a letter
        {"日本語", std::nullopt},
        {"emoji😀", std::nullopt},
        {"bad\xc3", std::nullopt},              // cut sequence
        {"over\xc0\xafng", std::nullopt},       // overlong "/"
        {"sur\xed\xa0\x80gate", std::nullopt},  // a surrogate
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanUsername(c.in), c.out) << c.in;
}

// Unlike a username, a course name is not refused: characters that are not allowed are dropped,
// the rest is cut to 32 code points, and an empty result becomes "Untitled". Trimming must follow
// the cut: 31 y, a space and a z are cut to 31 y and a space, and the space then goes.
TEST(CourseName, CleanedAndCut) {
    const std::pair<std::string, std::string> cases[] = {
        {"Loop", "Loop"},
        {"", "Untitled"},
        {"<<>>", "Untitled"},
        {"  a\tb  ", "ab"},
        {"Cañón\xff!", "Cañón"},
        {std::string(33, 'y'), std::string(32, 'y')},
        {std::string(31, 'y') + " z", std::string(31, 'y')},  // cut, then trimmed
        {std::string(40, 'e'), std::string(32, 'e')},
        {"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CleanCourseName(in), out) << in;
}

class Canonical : public ::testing::Test {
  protected:
    // GoogleTest calls this once before the suite's first test, not before each one.
    static void SetUpTestSuite() { Entities::Initialize(); }
    static std::string Encode(const CourseModel& c) { return ObjectToString(c); }
};

TEST_F(Canonical, AGameCourseIsStoredAsItCame) {
    CourseModel course = CourseModel::CreateEmpty();
    std::string error;
    auto result = CanonicalizeCourse(Encode(course), error);
    ASSERT_TRUE(result) << error;
    std::vector<uint8_t> bytes = WriteCourseStream(course);
    EXPECT_EQ(result->stream, std::string(bytes.begin(), bytes.end()));
    // The hash is taken over the canonical stream, not over the text that came in.
    EXPECT_EQ(result->sha256, Sha256(result->stream));
    // Canonical again stays the same.
    auto again = CanonicalizeCourse(Base64Encode(bytes), error);
    ASSERT_TRUE(again);
    // Canonicalizing must be stable, or the same course sent again would get another hash and no
    // longer match its stored copy.
    EXPECT_EQ(again->stream, result->stream);
}

TEST_F(Canonical, UnknownCellsAndLongTimesAreMended) {
    CourseModel course = CourseModel::CreateEmpty();
    (*course.groundLayer->ids)(3, 3) = 149999;
    (*course.railLayer)(4, 4) = -7;
    course.duration = 100000;
    std::string error;
    auto result = CanonicalizeCourse(Encode(course), error);
    ASSERT_TRUE(result) << error;
    // A cell value that names nothing known becomes 0, and the course is still accepted.
    EXPECT_EQ((*result->model.groundLayer->ids)(3, 3), 0);
    EXPECT_EQ((*result->model.railLayer)(4, 4), 0);
    // Times are clamped at both ends: 100000 comes down to MAX_DURATION, and -5 below goes up to
    // 0.
    EXPECT_EQ(result->model.duration, CourseModel::MAX_DURATION);
    course.duration = -5;
    EXPECT_EQ(CanonicalizeCourse(Encode(course), error)->model.duration, 0);
}

TEST_F(Canonical, HostileDataIsRefused) {
    std::string good = Encode(CourseModel::CreateEmpty());
    // The accepted size is 80 by 360, so the models one short in height and one over in width must
    // fail. "AA==" is valid base64 for a single zero byte, so it gets past the decoding and fails
    // as a stream.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not base64", "%%%%"},
        {"a lone byte", "AA=="},
        {"another size", Encode(CourseModel(80, 359))},
        {"wider", Encode(CourseModel(81, 360))},
        {"no grids", Encode(CourseModel())},
        {"too long", std::string(kMaxCourseDataChars + 4, 'A')},
        {"trailing text", good + "AAAA"},
    };
    for (const auto& [name, data] : cases) {
        std::string error;
        EXPECT_FALSE(CanonicalizeCourse(data, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    // Cut anywhere, the stream is refused (a stride keeps this quick).
    std::vector<uint8_t> bytes = WriteCourseStream(CourseModel::CreateEmpty());
    // Starts with an empty stream and stays below the full size. Each part is encoded anew, so the
    // base64 is valid and the refusal has to come from reading the stream.
    for (size_t cut = 0; cut < bytes.size(); cut += 997) {
        std::string error;
        std::span<const uint8_t> part(bytes.data(), cut);
        EXPECT_FALSE(CanonicalizeCourse(Base64Encode(part), error)) << cut;
    }
}

TEST(RequestReaders, TypesAndRanges) {
    std::string error;
    auto run = ReadRunRequest(
        R"({"courseId":12,"playerId":7,"like":true,"dislike":false,"report":true,"cleared":true,"extra":[1]})",
        error);
    ASSERT_TRUE(run) << error;
    // The unknown key "extra" is skipped, not refused.
    EXPECT_EQ(run->courseId, 12);
    EXPECT_TRUE(run->like && run->report && run->cleared && !run->dislike);
    // Missing keys keep their defaults, as the game's models read.
    auto upload = ReadCourseUpload(R"({"name":"x"})", error);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->id, -1);
    EXPECT_EQ(upload->ownerId, 0);
    // The lowest 32-bit value is accepted; one below it is in the refused list.
    EXPECT_EQ(ReadCourseIdRequest(R"({"courseId":-2147483648})", error)->courseId, INT32_MIN);

    // Numbers must be whole and fit 32 bits, without conversion from text or booleans. The last
    // one is 2 to the power of 64, which would wrap to 0 if its overflow went unnoticed.
    const char* bad[] = {
        "",
        "[]",
        "null",
        "{",
        R"({"courseId":2147483648})",
        R"({"courseId":-2147483649})",
        R"({"courseId":1.5})",
        R"({"courseId":"1"})",
        R"({"courseId":true})",
        R"({"courseId":18446744073709551616})",
    };
    for (const char* body : bad) {
        // Without this, the message left by the previous body would satisfy the check below.
        error.clear();
        EXPECT_FALSE(ReadCourseIdRequest(body, error)) << body;
        EXPECT_FALSE(error.empty()) << body;
    }
    // A key with the wrong type is an error, even though a missing key takes its default. The same
    // goes for null.
    EXPECT_FALSE(ReadRunRequest(R"({"like":1})", error));
    EXPECT_FALSE(ReadUsernameRequest(R"({"username":5})", error));
    EXPECT_FALSE(ReadPlayerIdRequest(R"({"playerId":null})", error));
}

TEST(RequestReaders, QueryIntegers) {
    EXPECT_EQ(ParseInt32("15"), 15);
    EXPECT_EQ(ParseInt32("-1"), -1);
    // The whole text must be the number: a trailing space, a plus sign, a fraction or a hex prefix
    // refuses it.
    for (const char* bad : {"", "1.0", "0x10", "15 ", "+1", "2147483648", "abc"})
        EXPECT_FALSE(ParseInt32(bad)) << bad;
}

TEST(JsonWriter, EscapesEveryString) {
    JsonWriter w;
    w.Open().String("a", "q\"b\\s\n\x01\x7f é").Int("n", -5).Bool("t", true);
    w.OpenArray("l").StringItem("x").StringItem("y").CloseArray();
    // The first Close ends "o", the second the outer object.
    w.Object("o").Close().Close();
    EXPECT_EQ(w.Take(),
              "{\"a\":\"q\\\"b\\\\s\\n\\u0001\\u007f é\",\"n\":-5,\"t\":true,\"l\":[\"x\",\"y\"],"
              "\"o\":{}}");
}

TEST(RateLimiter, RefillsAtItsRate) {
    RateLimiter limiter(2, 3);  // 2 a second, bursts of 3
    // The time is passed in, so the test can move the clock without sleeping.
    auto t = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Take("a", t), 0);
    // Take returns 0 when allowed, otherwise the seconds to wait, rounded up: at 2 a second the
    // next place is half a second away, reported as 1.
    EXPECT_EQ(limiter.Take("a", t), 1);
    EXPECT_EQ(limiter.Take("b", t), 0);  // keys are apart
    // Half a second at 2 a second gives back one place; this call uses it and the next one is
    // refused.
    EXPECT_EQ(limiter.Take("a", t + std::chrono::milliseconds(500)), 0);
    EXPECT_EQ(limiter.Take("a", t + std::chrono::milliseconds(500)), 1);
    EXPECT_EQ(limiter.Take("a", t + std::chrono::seconds(100)), 0);
    RateLimiter hourly(30.0 / 3600, 30);
    for (int i = 0; i < 30; ++i) hourly.Take("p", t);
    EXPECT_EQ(hourly.Take("p", t), 120);  // one upload per 120 s flows back
}

TEST(Moderators, TokensAreCheckedByHash) {
    std::string error;
    // One moderator per line, a name and the SHA-256 of their token in hex. Comment lines, blank
    // lines and CRLF endings are accepted.
    auto mods = Moderators::Parse("# moderators\n\nann " + ToHex(Sha256("token-a")) + "\r\nben " +
                                      ToHex(Sha256("token-b")) + "\n",
                                  error);
    ASSERT_TRUE(mods) << error;
    EXPECT_EQ(mods->Check("token-a"), "ann");
    EXPECT_EQ(mods->Check("token-b"), "ben");
    EXPECT_FALSE(mods->Check("token-c"));
    EXPECT_FALSE(mods->Check(""));
    for (const char* bad : {"ann", "ann abc", "ann secret-in-plain-text", "ann  zz"}) {
        EXPECT_FALSE(Moderators::Parse(bad, error)) << bad;
        // Someone may write the token itself where its hash belongs, so the error text must not
        // repeat the line.
        EXPECT_EQ(error.find("secret"), std::string::npos);
    }
}

TEST(Zlib, RoundTripsAndRefusesBadStreams) {
    std::string data(100000, 'x');
    data += "tail";
    std::string packed = ZlibCompress(data, 6);
    EXPECT_LT(packed.size(), data.size() / 10);
    EXPECT_EQ(ZlibInflate(packed, data.size()), data);
    // The bound is one byte less than the 100004 bytes of data. The result is a refusal, not a
    // shortened text.
    EXPECT_FALSE(ZlibInflate(packed, data.size() - 1));  // past the bound
    // The cut falls in the 4-byte checksum that ends a zlib stream, so the data is all there but
    // the stream is incomplete.
    EXPECT_FALSE(ZlibInflate(packed.substr(0, packed.size() - 3), data.size()));
    EXPECT_FALSE(ZlibInflate(packed + "x", data.size()));
    EXPECT_FALSE(ZlibInflate("not zlib", 100));
    // Empty data is a valid result and must be distinct from a refusal.
    EXPECT_EQ(ZlibInflate(ZlibCompress("", 6), 10), "");
}

}  // namespace
}  // namespace dg
