/*
 * Moves courses between the command line and the course file code, with "-" standing for standard
 * input or output. A command calls ChooseCourseOutput first, which settles the path and the form,
 * and passes both on to WriteCourseArgument.
 */
#include "course_files.h"

#include <unistd.h>

#include "platform/checked_file.h"

namespace dg {

std::optional<CourseModel> ReadCourseArgument(const std::string& path, const Entities& entities,
                                              std::string& error) {
    if (path != "-") return ReadCourseFile(path, &entities, error);
    auto content = ReadStandardInput(kMaxCourseFileBytes, error);
    if (!content) return std::nullopt;
    auto course = DecodeCourseFile(*content, &entities, error);
    // The prefix stands in for the file name that a message would otherwise lack.
    if (!course) error = "standard input: " + error;
    return course;
}

bool WriteCourseArgument(const CourseModel& course, CourseFormat format, const std::string& path,
                         const Entities& entities, std::string& error) {
    std::string out = EncodeCourseFile(course, format, entities);
    return path == "-" ? WriteStandardOutput(out, error) : WriteWholeFile(path, out, error);
}

CourseFormat FormatForPath(const std::string& path) {
    auto ends = [&](const char* suffix) {
        std::string s(suffix);
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    // Case matters: "road.JSON" matches no suffix and gets bytes.
    if (ends(".json")) return CourseFormat::JSON;
    if (ends(".b64") || ends(".txt")) return CourseFormat::BASE64;
    return CourseFormat::BYTES;
}

std::optional<std::string> ChooseCourseOutput(std::string& output, const std::string& to,
                                              CourseFormat& format) {
    // The name decides first and --to overrides it, so "-o a.json --to bytes" writes bytes.
    format = output.empty() ? CourseFormat::BYTES : FormatForPath(output);
    if (!to.empty()) {
        auto parsed = ParseCourseFormat(to);
        if (!parsed) return "--to takes bytes, base64 or json";
        format = *parsed;
    }
    if (output.empty()) output.push_back('-');  // standard output
    // Tested after both choices are settled, so it also covers a plain "-o -".
    if (output == "-" && format == CourseFormat::BYTES && isatty(STDOUT_FILENO))
        return "course bytes would go to the terminal: give -o FILE or --to json";
    return std::nullopt;
}

}  // namespace dg
