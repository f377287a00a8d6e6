/*
 * Recognises, decodes and encodes the file forms of a course. CourseFileFormat looks at the first
 * characters to pick a form, and DecodeCourseFile uses that answer to send the content to the
 * stream reader, to the JSON reader, or through base64 to the stream reader. ReadCourseFile puts
 * file access in front of this, and EncodeCourseFile goes the opposite way. Failures come back as
 * an empty optional with a message in `error`, which outer steps prefix with more context.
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
    // Text of nothing but white space must stop here, because substr with npos as its start
    // throws.
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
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
    if (content.starts_with(kByteOrderMark)) content.remove_prefix(kByteOrderMark.size());
    return Trimmed(content).starts_with('{') ? CourseFormat::JSON : CourseFormat::BASE64;
}

std::optional<CourseModel> DecodeCourseFile(std::string_view content, const Entities* entities,
                                            std::string& error) {
    StreamResult<CourseModel> result;
    const CourseFormat format = CourseFileFormat(content);
    if (format == CourseFormat::BYTES) {
        result = ReadCourseStream(
            std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
    } else {
        // CourseFileFormat stripped the mark from its own copy of the view, so it is still here.
        if (content.starts_with(kByteOrderMark)) content.remove_prefix(kByteOrderMark.size());
        // Base64Decode needs a length that is a multiple of four, so the newline EncodeCourseFile
        // adds has to go first.
        std::string_view text = Trimmed(content);
        if (format == CourseFormat::JSON) return CourseFromJson(std::string(text), entities, error);
        auto bytes = Base64Decode(text, &error);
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
    // A member is not moved on return by itself, so the explicit move avoids copying the course.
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
    return format == CourseFormat::BASE64 ? Base64Encode(bytes) + "\n"
                                          : std::string(bytes.begin(), bytes.end());
}

}  // namespace dg
