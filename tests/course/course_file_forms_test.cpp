// Course files as people write and copy them: base64 in lines, JSON with a
// wrong start, keys given twice, marks and control characters. Each form is
// told apart first and then refused with that form's own reason.
#include <gtest/gtest.h>

#include <string>

#include "course/base64.h"
#include "course/course_file.h"
#include "course/course_stream.h"
#include "course/entities.h"

namespace dg {
namespace {

constexpr const char* kBom = "\xEF\xBB\xBF";

std::string Wrapped(const std::string& text, size_t columns, const char* lineEnd) {
    std::string out;
    for (size_t i = 0; i < text.size(); i += columns) out += text.substr(i, columns) + lineEnd;
    return out;
}

TEST(CourseFileForms, EachFormIsToldApartAndRefusedInItsOwnWords) {
    const std::string b64 = Base64Encode(WriteCourseStream(CourseModel::CreateEmpty()));
    const std::string json =
        R"({"railLayer": {"cells": []}, "railClamp": {"cells": []}, "groundLayer": {"cells": []}})";
    const struct {
        const char* name;
        std::string content;
        CourseFormat format;
        const char* says;  // nullptr: it reads
    } cases[] = {
        {"base64 in lines of 76", Wrapped(b64, 76, "\n"), CourseFormat::BASE64, nullptr},
        {"base64 in CRLF lines of 64", Wrapped(b64, 64, "\r\n"), CourseFormat::BASE64, nullptr},
        {"base64 with spaces and tabs", " " + Wrapped(b64, 100, " \t"), CourseFormat::BASE64,
         nullptr},
        {"base64 after one mark", kBom + b64, CourseFormat::BASE64, nullptr},
        {"base64 after two marks", std::string(kBom) + kBom + b64, CourseFormat::BASE64,
         "base64 course text: it starts with 2 byte order marks"},
        {"JSON", json, CourseFormat::JSON, nullptr},
        {"JSON after two marks", std::string(kBom) + kBom + json, CourseFormat::JSON,
         "JSON course: it starts with 2 byte order marks"},
        {"a JSON array", "[" + json + "]", CourseFormat::JSON,
         "a course is a JSON object ({...}), not array"},
        {"a JSON array after spaces", "  \n[1, 2]", CourseFormat::JSON, "not array"},
        {"broken JSON", "{\"duration\": ", CourseFormat::JSON, "the text is not JSON"},
        {"a key given twice", R"({"duration": 30, "duration": 40})", CourseFormat::JSON,
         "the key \"duration\" is given twice"},
        {"a key given twice in a cell",
         R"({"groundLayer": {"cells": [{"x": 1, "x": 2, "y": 3, "id": 4}]}})", CourseFormat::JSON,
         "the key \"x\" is given twice"},
        {"a NUL in a key", "{\"dura\\u0000tion\": 30}", CourseFormat::JSON,
         "unknown key \"dura\\u0000tion\""},
        {"a NUL in a name",
         R"({"groundLayer": {"cells": [{"x": 1, "y": 3, "id": 4, "name": "ice\u0000\u001b[2J"}]}})",
         CourseFormat::JSON, "\"name\" is \"ice\\u0000\\u001b[2J\""},
    };
    Entities catalog;  // names are checked against it
    catalog.Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CourseFileFormat(c.content), c.format);
        std::string error;
        std::optional<CourseModel> course = DecodeCourseFile(c.content, &catalog, error);
        if (!c.says) {
            EXPECT_TRUE(course) << error;
            continue;
        }
        EXPECT_FALSE(course);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find("Base-64"), std::string::npos) << error;
        EXPECT_EQ(error.find('\0'), std::string::npos) << "a raw NUL in the message";
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << "a raw escape in the message";
    }
}

// The JSON reader holds the whole document, about ten times the text: a
// JSON course past its cap is refused before it is parsed.
TEST(CourseFileForms, AJsonCourseOverItsCapIsRefusedUnparsed) {
    std::string big = "{\"duration\": 30" + std::string(kMaxJsonCourseBytes, ' ') + "}";
    std::string error;
    EXPECT_FALSE(DecodeCourseFile(big, nullptr, error));
    EXPECT_NE(error.find("larger than 16 MB"), std::string::npos) << error;
}

}  // namespace
}  // namespace dg
