#pragma once
#include <vector>

namespace dg {

// A command of driftgrid-course that lives in its own file. The file
// registers it with one line:
//   static const bool registered = RegisterCourseCommand({"name", "summary", Run});
// `run` gets argv with argv[1] the command's name and returns the exit code.
struct CourseCommand {
    const char* name;
    const char* summary;  // the lines 'driftgrid-course --help' shows for it
    int (*run)(int argc, char** argv);
};

bool RegisterCourseCommand(const CourseCommand& command);
// In registration order.
const std::vector<CourseCommand>& RegisteredCourseCommands();

// The tool's exit codes, shared by every command.
constexpr int kCourseOk = 0;
constexpr int kCourseInvalid = 1;      // validate: the course would be refused
constexpr int kCourseUsage = 2;        // wrong arguments
constexpr int kCourseUnreadable = 3;   // the input is not a course
constexpr int kCourseWriteFailed = 4;  // the output could not be written

}  // namespace dg
