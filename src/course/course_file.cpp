/*
 * Turns the content of a course file into a course and back, in any of three forms. On reading,
 * the first characters tell the form: stream bytes go straight to the stream reader, base64 text
 * is stripped of white space and decoded and then takes the same path, and JSON goes to its own
 * reader. A failure comes back as an empty result with the reason in `error`, to which the outer
 * steps add their own words in front.
 */
#include "course/course_file.h"

#include <span>

#include "course/base64.h"
#include "course/course_json.h"
#include "course/course_stream.h"
#include "platform/checked_file.h"

namespace dg {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text has no first character to find, and substr would throw if given npos as its
    // start.
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Removes the byte order marks before the text; returns how many there were.
int SkipByteOrderMarks(std::string_view& content) {
    // Moves the caller's own view past the marks. The count lets DecodeCourseFile refuse two or
    // more, while CourseFileFormat skips however many there are.
    int marks = 0;
    for (; content.starts_with(kByteOrderMark); ++marks)
        content.remove_prefix(kByteOrderMark.size());
    return marks;
}

// Base64 as `base64` writes it, in lines of 76, or with any other white space.
std::string WithoutWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

std::optional<CourseFormat> ParseCourseFormat(const std::string& name) {
    if (name == "bytes") return CourseFormat::BYTES;
    if (name == "base64") return CourseFormat::BASE64;
    if (name == "json") return CourseFormat::JSON;
    return std::nullopt;
}

CourseFormat CourseFileFormat(std::string_view content) {
    // A stream starts with a zero byte, which no text form does.
    if (!content.empty() && content[0] == '\0') return CourseFormat::BYTES;
    // `content` is this function's own copy of the view, so the caller's still has its marks for
    // DecodeCourseFile to count.
    SkipByteOrderMarks(content);
    // Any JSON value: a wrong one gets the JSON reader's own word on it.
    std::string_view text = Trimmed(content);
    // So "[1]" goes to the JSON reader and is refused as an array, rather than as bad base64.
    // Empty or blank text counts as base64.
    return text.starts_with('{') || text.starts_with('[') ? CourseFormat::JSON
                                                          : CourseFormat::BASE64;
}

std::optional<CourseModel> DecodeCourseFile(std::string_view content, const Entities* entities,
                                            std::string& error) {
    StreamResult<CourseModel> result;
    const CourseFormat format = CourseFileFormat(content);
    if (format == CourseFormat::BYTES) {
        result = ReadCourseStream(
            std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
    } else {
        const char* form = format == CourseFormat::JSON ? "JSON course" : "base64 course text";
        // The form was told with all marks skipped, so a file with two of them still gets a
        // message that names its form.
        if (int marks = SkipByteOrderMarks(content); marks > 1) {
            error = std::string("not a valid ") + form + ": it starts with " +
                    std::to_string(marks) + " byte order marks, where one at most is allowed";
            return std::nullopt;
        }
        std::string_view text = Trimmed(content);
        if (format == CourseFormat::JSON) {
            // Measured after trimming and before parsing: blanks around the text do not count, and
            // an oversized document is never built in memory.
            if (text.size() > kMaxJsonCourseBytes) {
                error = "not a valid JSON course: it is larger than " +
                        std::to_string(kMaxJsonCourseBytes / (1024 * 1024)) + " MB";
                return std::nullopt;
            }
            auto course = CourseFromJson(std::string(text), entities, error);
            if (!course) error = "not a valid JSON course: " + error;
            return course;
        }
        std::string packed = WithoutWhiteSpace(text);
        auto bytes = Base64Decode(packed, &error);
        if (!bytes) {
            error = "not a course stream, base64 text or JSON course: " + error;
            return std::nullopt;
        }
        result = ReadCourseStream(*bytes);
    }
    if (!result) {
        error = "not a readable course stream: " + result.error;
        return std::nullopt;
    }
    return std::move(result.value);
}

std::optional<CourseModel> ReadCourseFile(const std::string& path, const Entities* entities,
                                          std::string& error) {
    auto content = ReadWholeFile(path, kMaxCourseFileBytes, error);
    if (!content) return std::nullopt;
    auto course = DecodeCourseFile(*content, entities, error);
    if (!course) error = path + ": " + error;
    return course;
}

std::string EncodeCourseFile(const CourseModel& course, CourseFormat format,
                             const Entities& entities) {
    if (format == CourseFormat::JSON) return CourseToJson(course, entities);
    std::vector<uint8_t> bytes = WriteCourseStream(course);
    // Trimming on the way in drops this line feed again. The bytes form gets none, as its content
    // is the stream exactly.
    return format == CourseFormat::BASE64 ? Base64Encode(bytes) + "\n"
                                          : std::string(bytes.begin(), bytes.end());
}

}  // namespace dg
