#include "course_files.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "course/base64.h"
#include "course/course_stream.h"
#include "course_json.h"

namespace dg {

std::optional<CourseFormat> ParseFormat(const std::string& name) {
    if (name == "bytes") return CourseFormat::BYTES;
    if (name == "base64") return CourseFormat::BASE64;
    if (name == "json") return CourseFormat::JSON;
    return std::nullopt;
}

std::optional<CourseModel> ReadCourseFile(const std::string& path, std::string& error) {
    std::string content;
    if (path == "-") {
        content.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot open " + path;
            return std::nullopt;
        }
        content.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t first = content.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && content[first] == '{') return CourseFromJson(content, error);
    StreamResult<CourseModel> result;
    if (!content.empty() && content[0] == '\0') {
        result = ReadCourseStream(
            std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
    } else {
        // Base64 text, as the server holds it; surrounding white space is ignored.
        size_t last = content.find_last_not_of(" \t\r\n");
        std::string text =
            first == std::string::npos ? "" : content.substr(first, last - first + 1);
        auto bytes = Base64Decode(text, &error);
        if (!bytes) {
            error = "not a course stream, base64 text or JSON course: " + error;
            return std::nullopt;
        }
        result = ReadCourseStream(*bytes);
    }
    if (!result) error = "not a readable course stream: " + result.error;
    return std::move(result.value);
}

bool WriteCourseFile(const CourseModel& course, CourseFormat format, const std::string& path,
                     const Entities& entities, std::string& error) {
    std::string out;
    if (format == CourseFormat::JSON) {
        out = CourseToJson(course, entities);
    } else {
        std::vector<uint8_t> bytes = WriteCourseStream(course);
        out = format == CourseFormat::BASE64 ? Base64Encode(bytes) + "\n"
                                             : std::string(bytes.begin(), bytes.end());
    }
    if (path == "-") {
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
        std::cout.flush();
        if (!std::cout) error = "cannot write to standard output";
        return static_cast<bool>(std::cout);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace dg
