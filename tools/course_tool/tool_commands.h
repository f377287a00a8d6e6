#pragma once
#include <string>

#include "course/course_file.h"

namespace dg {

// Exit codes scripts can test.
constexpr int kOk = 0;
constexpr int kInvalid = 1;      // validate: the course would be refused
constexpr int kUsage = 2;        // wrong arguments
constexpr int kUnreadable = 3;   // the input is not a course
constexpr int kWriteFailed = 4;  // the output could not be written

// The form an output file's name asks for: .json, .b64 or .txt, else bytes.
CourseFormat FormatForPath(const std::string& path);

// Commands that live in files of their own; argv[1] is the command's name.
int RunGenerate(int argc, char** argv);
int RunCampaign(int argc, char** argv);

struct ToolCommand {
    const char* name;
    int (*run)(int argc, char** argv);
};

inline constexpr ToolCommand kToolCommands[] = {
    {"generate", RunGenerate},
    {"campaign", RunCampaign},
};

}  // namespace dg
