// driftgrid-course: the course file tool for course authors, modders and moderators.
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "course/course_limits.h"
#include "course/entities.h"
#include "course/lost_objects.h"
#include "course_files.h"
#include "course_render.h"

namespace dg {
namespace {

// Exit codes scripts can test.
constexpr int kOk = 0;
constexpr int kInvalid = 1;      // validate: the course would be refused
constexpr int kUsage = 2;        // wrong arguments
constexpr int kUnreadable = 3;   // the input is not a course
constexpr int kWriteFailed = 4;  // the output could not be written

constexpr const char* kHelp = R"(usage: driftgrid-course <command> [arguments]

Commands:
  new [-o FILE] [--to bytes|base64|json]
        Write the default new course (start, finish, 45 s). Default: bytes to standard output.
  info FILE
        Size, fight flag, time limit, start and finish, and how many cells of each entity kind.
  validate FILE
        Say whether the game would accept the course; list the ids it would clear.
  convert FILE -o OUT [--to bytes|base64|json]
        Convert between the stream bytes, its base64 text (the server's form) and readable JSON.
        Without --to, the form follows OUT's extension (.json, .b64/.txt, else bytes).
  render FILE -o OUT.png [--scale N]
        Draw a preview: N pixels per cell (default 4), terrain in its colours, objects outlined.

FILE may be any of the three forms (told apart by content) or "-" for standard input.
OUT may be "-" for standard output.

Exit codes: 0 done, 1 course invalid (validate), 2 wrong arguments, 3 input is not a course,
4 output could not be written.
)";

int Usage(const std::string& message) {
    std::cerr << "driftgrid-course: " << message << "\nRun 'driftgrid-course --help' for usage.\n";
    return kUsage;
}

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

bool Parse(int argc, char** argv, Args& args, std::string& error) {
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o" || arg == "--to" || arg == "--scale") {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            args.options[arg] = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            args.positional.push_back(arg);
        }
    }
    return true;
}

CourseFormat FormatForPath(const std::string& path) {
    auto ends = [&](const char* suffix) {
        std::string s(suffix);
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    if (ends(".json")) return CourseFormat::JSON;
    if (ends(".b64") || ends(".txt")) return CourseFormat::BASE64;
    return CourseFormat::BYTES;
}

int Write(const CourseModel& course, const Args& args, CourseFormat fallback) {
    std::string out = args.options.count("-o") ? args.options.at("-o") : "-";
    CourseFormat format = out == "-" ? fallback : FormatForPath(out);
    if (args.options.count("--to")) {
        auto parsed = ParseFormat(args.options.at("--to"));
        if (!parsed) return Usage("--to takes bytes, base64 or json");
        format = *parsed;
    }
    std::string error;
    if (!WriteCourseFile(course, format, out, *Entities::entities, error)) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kWriteFailed;
    }
    return kOk;
}

std::optional<CourseModel> Input(const Args& args, int& code) {
    if (args.positional.size() != 1) {
        code = Usage("expected one input file");
        return std::nullopt;
    }
    std::string error;
    auto course = ReadCourseFile(args.positional[0], error);
    if (!course) {
        std::cerr << "driftgrid-course: " << args.positional[0] << ": " << error << "\n";
        code = kUnreadable;
    }
    return course;
}

std::string Cell(const Grid& grid, int id) {
    for (int x = 0; x < grid.Width(); ++x)
        for (int y = 0; y < grid.Height(); ++y)
            if (grid(x, y) == id) return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "none";
}

std::vector<const Grid*> Grids(const CourseModel& course) {
    std::vector<const Grid*> grids;
    if (course.groundLayer && course.groundLayer->ids) grids.push_back(&*course.groundLayer->ids);
    if (course.aboveLayer && course.aboveLayer->ids) grids.push_back(&*course.aboveLayer->ids);
    if (course.railLayer) grids.push_back(&*course.railLayer);
    if (course.railClamp) grids.push_back(&*course.railClamp);
    return grids;
}

// The stored objects the game loses when it builds the course's layers,
// each once (a file the editor did not write can hold them).
void ReportLostObjects(const CourseModel& course) {
    std::vector<std::string> lines;
    for (auto [layer, name] :
         {std::pair{&course.groundLayer, "ground"}, {&course.aboveLayer, "above"}}) {
        if (!*layer || !(*layer)->ids) continue;
        for (const LostObject& lost : FindLostObjects(*(*layer)->ids, *Entities::entities, true))
            lines.push_back(std::string(name) + ": " +
                            DescribeLostObject(lost, *Entities::entities));
    }
    // A plain course is one section; a fight course's bands each keep their own.
    if (course.railClamp && !course.isFight) {
        int clamps = 0;
        for (int32_t id : course.railClamp->cells()) {
            const EntityInfo* e = Entities::entities->Get(id);
            clamps += e && e->Kind() == EntityKind::RAIL_CLAMP;
        }
        if (clamps > CourseLimits::MAX_CLAMPS)
            lines.push_back("clamps past the limit of " + std::to_string(CourseLimits::MAX_CLAMPS) +
                            ": " + std::to_string(clamps - CourseLimits::MAX_CLAMPS));
    }
    if (lines.empty()) return;
    std::cout << "objects the game loses when it builds the course:\n";
    for (const std::string& line : lines) std::cout << "  " << line << "\n";
}

int Info(const CourseModel& course) {
    const Entities& entities = *Entities::entities;
    std::cout << "size: " << course.Width() << " x " << course.Height() << "\n";
    std::cout << "fight: " << (course.isFight ? "yes" : "no") << "\n";
    if (course.duration >= CourseModel::MAX_DURATION)
        std::cout << "duration: no time limit\n";
    else
        std::cout << "duration: " << course.duration << " s\n";
    if (course.groundLayer && course.groundLayer->ids) {
        std::cout << "start: " << Cell(*course.groundLayer->ids, Entities::START) << "\n";
        std::cout << "finish: " << Cell(*course.groundLayer->ids, Entities::FINISH) << "\n";
    }
    // Directed families are counted together under their first id.
    std::map<int, int> counts;
    for (const Grid* grid : Grids(course)) {
        for (int32_t id : grid->cells()) {
            if (id == 0) continue;
            const EntityInfo* entry = entities.Get(id);
            auto* prefab = dynamic_cast<const PrefabEntityInfo*>(entry);
            int key = !entry                   ? -1
                      : prefab                 ? prefab->categoryId
                      : entry->enableDirection ? id - entry->direction
                                               : id;
            ++counts[key];
        }
    }
    std::cout << "cells per kind:\n";
    for (auto [key, count] : counts) {
        const EntityInfo* entry = key >= 0 ? entities.Get(key) : nullptr;
        std::cout << "  "
                  << (entry ? entry->name + " (" + std::to_string(key) + ")" : "unknown ids")
                  << ": " << count << "\n";
    }
    ReportLostObjects(course);
    return kOk;
}

int Validate(CourseModel course) {
    const char* reason = course.InvalidReason();
    if (*reason) {
        std::cout << "invalid: " << reason
                  << "\nThe game would replace this course with the empty course.\n";
        return kInvalid;
    }
    std::map<int32_t, int> unknown;
    for (const Grid* grid : Grids(course))
        for (int32_t id : grid->cells())
            if (id != 0 && !Entities::entities->Exists(id)) ++unknown[id];
    course.Validate(*Entities::entities);
    std::cout << "valid\n";
    if (!unknown.empty()) {
        std::cout << "ids the game would clear (id: cells):";
        for (auto [id, count] : unknown) std::cout << " " << id << ": " << count;
        std::cout << "\n";
    }
    ReportLostObjects(course);
    return kOk;
}

int Render(CourseModel course, const Args& args) {
    if (!args.options.count("-o")) return Usage("render needs -o OUT.png");
    int scale = 4;
    if (args.options.count("--scale")) {
        try {
            scale = std::stoi(args.options.at("--scale"));
        } catch (...) {
            scale = 0;
        }
        if (scale < 1 || scale > 64) return Usage("--scale takes a number from 1 to 64");
    }
    if (*course.InvalidReason()) {
        std::cerr << "driftgrid-course: the course is invalid (" << course.InvalidReason()
                  << "); run 'validate' for details\n";
        return kUnreadable;
    }
    course.Validate(*Entities::entities);
    std::string error;
    if (!RenderCoursePng(course, *Entities::entities, scale, args.options.at("-o"), error)) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kWriteFailed;
    }
    return kOk;
}

int Run(int argc, char** argv) {
    if (argc < 2) return Usage("no command given");
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kHelp;
        return kOk;
    }
    Args args;
    std::string error;
    if (!Parse(argc, argv, args, error)) return Usage(error);
    Entities::Initialize();
    int code = kOk;
    if (command == "new") {
        if (!args.positional.empty()) return Usage("new takes no input file");
        return Write(CourseModel::CreateEmpty(), args, CourseFormat::BYTES);
    }
    if (command == "info" || command == "validate" || command == "convert" || command == "render") {
        auto course = Input(args, code);
        if (!course) return code;
        if (command == "info") return Info(*course);
        if (command == "validate") return Validate(std::move(*course));
        if (command == "render") return Render(std::move(*course), args);
        if (!args.options.count("-o")) return Usage("convert needs -o OUT");
        return Write(*course, args, CourseFormat::BYTES);
    }
    return Usage("unknown command '" + command + "'");
}

}  // namespace
}  // namespace dg

int main(int argc, char** argv) {
    return dg::Run(argc, argv);
}
