/*
 * Holds the list that commands add themselves to during static initialization; being a
 * function-local static, it exists before the first registration, whichever source file is
 * initialized first.
 */
#include "course_command.h"

namespace dg {

namespace {
std::vector<CourseCommand>& Commands() {
    static std::vector<CourseCommand> commands;
    return commands;
}
}  // namespace

bool RegisterCourseCommand(const CourseCommand& command) {
    Commands().push_back(command);
    return true;
}

const std::vector<CourseCommand>& RegisteredCourseCommands() {
    return Commands();
}

}  // namespace dg
