// driftgrid-course: the course file tool for course authors, modders and moderators.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "course/course_render.h"
#include "course/entities.h"
#include "course/load_losses.h"
#include "course_command.h"
#include "course_files.h"
#include "platform/checked_file.h"
#include "platform/command_options.h"

namespace dg {
namespace {

// Exit codes scripts can test.
constexpr int kOk = kCourseOk;
constexpr int kInvalid = kCourseInvalid;
constexpr int kUsage = kCourseUsage;
constexpr int kUnreadable = kCourseUnreadable;
constexpr int kWriteFailed = kCourseWriteFailed;

// This text is not passed to printf. Run looks for the "%s" with the line break after it and puts
// the registered commands' summaries there, so that line must stay: without it the search finds
// nothing and std::string::replace throws.
constexpr const char* kHelp = R"(usage: driftgrid-course <command> [arguments]

Commands:
  new [FILE] [--to bytes|base64|json]
        Write the default new course (start, finish, 45 s). Default: bytes to standard output.
  info FILE
        Size, fight flag, time limit, start and finish, and how many cells of each entity kind.
  validate FILE
        Say whether the game would accept the course; list the ids it would clear.
  convert FILE OUT [--to bytes|base64|json]
        Convert between the stream bytes, its base64 text (the server's form) and readable JSON.
        Without --to, the form follows OUT's extension (.json, .b64/.txt, else bytes).
  render FILE OUT.png [--scale N]
        Draw a preview: N pixels per cell (default 4), terrain in its colours, objects outlined.
%s
An output may also be given as -o OUT. FILE may be any of the three forms (told apart by
content, a UTF-8 byte order mark allowed) or "-" for standard input; OUT may be "-" for
standard output. 'driftgrid-course COMMAND --help' describes one command.

Exit codes: 0 done, 1 course invalid (validate, render), 2 wrong arguments, 3 input is not a
course, 4 output could not be written.
)";

// One row describes what a built-in command takes, and Parse derives its checks from it. What the
// command does is chosen by name in RunCommand, so a new row also needs a branch there; without
// one it would be treated like convert.
struct Command {
    const char* name;
    int inputs;         // input files the command reads (0 or 1)
    bool output;        // writes a file
    bool outputNeeded;  // and must be told where
    const char* help;
};

const Command kCommands[] = {
    {"new", 0, true, false, R"(usage: driftgrid-course new [FILE | -o FILE] [--to bytes|base64|json]

Writes the default new course: a start, a finish and a 45 s time limit. Without FILE, the
stream bytes go to standard output; with FILE, the form follows its extension (.json,
.b64/.txt, else bytes) unless --to names one.
)"},
    {"info", 1, false, false, R"(usage: driftgrid-course info FILE

Prints the course's size, fight flag, time limit, start and finish cells and how many cells
of each entity kind it holds. FILE is bytes, base64 or JSON, or "-" for standard input.
)"},
    {"validate", 1, false, false, R"(usage: driftgrid-course validate FILE

Says whether the game would accept the course (exit 0) or replace it with the empty course
(exit 1), lists the ids of unknown entities the game would clear, and warns of cells the
game and the editor drop when they build it (terrain outside the painting area or under a
start or finish, objects that lose their place): an editor save loses them.
)"},
    {"convert", 1, true, true, R"(usage: driftgrid-course convert FILE OUT [--to bytes|base64|json]
       driftgrid-course convert FILE -o OUT [--to bytes|base64|json]

Converts between the stream bytes, its base64 text (the course server's form) and readable
JSON. Without --to, the form follows OUT's extension (.json, .b64/.txt, else bytes). OUT
may be "-" for standard output.
)"},
    {"render", 1, true, true, R"(usage: driftgrid-course render FILE OUT.png [--scale N]
       driftgrid-course render FILE -o OUT.png [--scale N]

Draws a PNG preview, N pixels per cell (1 to 64, default 4): terrain in its colours, objects
as outlined footprints. An invalid course is not drawn (exit 1).
)"},
};

// Returns the exit code as well as printing, so a caller can report and leave in one statement.
int Usage(const std::string& message) {
    std::cerr << "driftgrid-course: " << message << "\nRun 'driftgrid-course --help' for usage.\n";
    return kUsage;
}

// What Parse leaves for the command. An output that was not named stays "-", standard output, and
// outputGiven tells that apart from a "-" the user wrote.
struct Args {
    std::vector<std::string> positional;
    std::string output = "-";
    bool outputGiven = false;
    std::string to, scale;
};

// The words after the command: its input, its output (as a word or -o) and options.
// Returns kOk to go on, else the exit code.
int Parse(const Command& command, int argc, char** argv, Args& args, bool& done) {
    // Kept apart from args.output, whose default "-" would hide whether -o was given. An empty
    // string here means that no output has been named yet.
    std::string output;
    std::vector<std::string> words;
    CommandOptions options(std::string("driftgrid-course ") + command.name, command.help);
    // Options are declared just for the commands that use them, so that --to on 'info' or --scale
    // on 'convert' is left for the option parser to deal with as undeclared.
    if (command.output) options.Value("-o", output).Value("--to", args.to);
    if (std::string(command.name) == "render") options.Value("--scale", args.scale);
    int code = options.Parse(argc, argv, 2, &words);
    // The code alone is not enough for the caller: a run that ends after printing help can return
    // the same 0 that means go on.
    done = code != CommandOptions::kContinue;
    if (done) return code;
    size_t inputs = static_cast<size_t>(command.inputs);
    if (words.size() < inputs) return Usage(std::string(command.name) + " needs an input file");
    // Input words come first. The size was checked on the line above, so the range stays inside
    // `words`; for 'new' it is empty.
    args.positional.assign(words.begin(), words.begin() + static_cast<long>(inputs));
    std::vector<std::string> rest(words.begin() + static_cast<long>(inputs), words.end());
    // One leftover word is taken as the output unless -o named one. "convert a.json b.b64" writes
    // b.b64, while "convert a.json b.b64 -o c.json" still has b.b64 left over and is refused
    // below.
    if (command.output && rest.size() == 1 && output.empty()) {
        output = rest[0];
        rest.clear();
    }
    if (!rest.empty()) return Usage("unexpected argument '" + rest[0] + "'");
    args.outputGiven = !output.empty();
    if (args.outputGiven) args.output = output;
    if (command.outputNeeded && !args.outputGiven)
        return Usage(std::string(command.name) + " needs an output file");
    return kOk;
}

int Write(const CourseModel& course, const Args& args) {
    // The form is settled in steps: bytes for standard output, otherwise what the path's extension
    // says, and then --to overrides either. The terminal check has to come after that, so that
    // --to json may still print to a terminal.
    CourseFormat format = args.output == "-" ? CourseFormat::BYTES : FormatForPath(args.output);
    if (!args.to.empty()) {
        auto parsed = ParseCourseFormat(args.to);
        if (!parsed) return Usage("--to takes bytes, base64 or json");
        format = *parsed;
    }
    // As compressors do: raw bytes on a terminal help nobody and can upset it.
    if (args.output == "-" && format == CourseFormat::BYTES && isatty(STDOUT_FILENO))
        return Usage("course bytes would go to the terminal: give a FILE, -o FILE or --to json");
    std::string error;
    if (!WriteCourseArgument(course, format, args.output, *Entities::entities, error)) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kWriteFailed;
    }
    return kOk;
}

// Sets `code` only on failure, where the caller returns it. It needs one positional word, which
// Parse guarantees for commands that read an input; 'new' never gets here.
std::optional<CourseModel> Input(const Args& args, int& code) {
    std::string error;
    auto course = ReadCourseArgument(args.positional[0], *Entities::entities, error);
    if (!course) {
        std::cerr << "driftgrid-course: " << error << "\n";
        code = kUnreadable;
    }
    return course;
}

// Searches column by column from x = 0 and, within a column, upwards from y = 0. With the id at
// (3, 5) and (4, 1) the answer is (3, 5). Further cells of the same id are not mentioned.
std::string Cell(const Grid& grid, int id) {
    for (int x = 0; x < grid.Width(); ++x)
        for (int y = 0; y < grid.Height(); ++y)
            if (grid(x, y) == id) return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "none";
}

// Collects the grids that are present, skipping absent layers, so callers can loop without testing
// each one. The pointers lead into `course`, which has to outlive them.
std::vector<const Grid*> Grids(const CourseModel& course) {
    std::vector<const Grid*> grids;
    if (course.groundLayer && course.groundLayer->ids) grids.push_back(&*course.groundLayer->ids);
    if (course.aboveLayer && course.aboveLayer->ids) grids.push_back(&*course.aboveLayer->ids);
    if (course.railLayer) grids.push_back(&*course.railLayer);
    if (course.railClamp) grids.push_back(&*course.railClamp);
    return grids;
}

// What the game and the editor keep out when they build the course (a file
// the editor did not write can hold it): a save from the editor drops it.
void ReportLoadLosses(const CourseModel& course) {
    std::vector<std::string> lines = DescribeLoadLosses(course, *Entities::entities);
    if (lines.empty()) return;
    std::cout << "warning: building the course drops, and saving it from the editor loses:\n";
    for (const std::string& line : lines) std::cout << "  " << line << "\n";
}

// Prints what the course holds as it was read, without judging it: an invalid course is described
// too, and the result is kOk either way.
int Info(const CourseModel& course) {
    const Entities& entities = *Entities::entities;
    std::cout << "size: " << course.Width() << " x " << course.Height() << "\n";
    std::cout << "fight: " << (course.isFight ? "yes" : "no") << "\n";
    // A duration at or above the maximum stands for a course without a limit, so the number itself
    // is not shown.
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
            // Chooses the line an id is counted on. Unknown ids share -1, and prefabs go by their
            // category before direction is considered. For a directed kind the direction is taken
            // off: if ids 40 to 43 had directions 0 to 3, each would be counted under 40.
            int key = !entry                   ? -1
                      : prefab                 ? prefab->categoryId
                      : entry->enableDirection ? id - entry->direction
                                               : id;
            ++counts[key];
        }
    }
    std::cout << "cells per kind:\n";
    // The map runs in rising key order, so unknown ids, under -1, are listed first. That key is
    // kept away from the catalog lookup.
    for (auto [key, count] : counts) {
        const EntityInfo* entry = key >= 0 ? entities.Get(key) : nullptr;
        std::cout << "  "
                  << (entry ? entry->name + " (" + std::to_string(key) + ")" : "unknown ids")
                  << ": " << count << "\n";
    }
    ReportLoadLosses(course);
    return kOk;
}

// Works on its own copy, because course.Validate is called on it. The exit code depends on
// InvalidReason alone: ids to be cleared and cells lost on building are reported, yet the course
// still counts as valid.
int Validate(CourseModel course) {
    const char* reason = course.InvalidReason();
    // An empty string means that nothing is wrong, so the first character is tested and not the
    // pointer.
    if (*reason) {
        std::cout << "invalid: " << reason
                  << "\nThe game would replace this course with the empty course.\n";
        return kInvalid;
    }
    // Counted from the course as it was read. This has to stay ahead of course.Validate, which may
    // change the grids these ids are found in.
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
    ReportLoadLosses(course);
    return kOk;
}

// Checks the scale first, then the course, and draws last, so neither a wrong number nor an
// invalid course creates an image file.
int Render(CourseModel course, const Args& args) {
    int scale = 4;
    if (!args.scale.empty()) {
        long long n = 0;
        if (!ParseWholeNumber(args.scale, 1, 64, n))
            return Usage("--scale takes a number from 1 to 64");
        scale = static_cast<int>(n);
    }
    if (*course.InvalidReason()) {
        std::cerr << "driftgrid-course: the course is invalid (" << course.InvalidReason()
                  << "); run 'validate' for details\n";
        return kInvalid;
    }
    // The same step Validate takes before its report on losses, so the preview is drawn from the
    // course in the state that report describes.
    course.Validate(*Entities::entities);
    std::string error;
    if (!RenderCoursePng(course, *Entities::entities, scale, args.output, error)) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kWriteFailed;
    }
    return kOk;
}

// Carries a built-in command from its words to its exit code: Parse, then the catalog, then the
// input, then the command itself.
int RunCommand(const Command& command, int argc, char** argv) {
    Args args;
    bool done = false;
    int code = Parse(command, argc, argv, args, done);
    if (done || code != kOk) return code;
    // Follows the argument checks, so a usage mistake or a request for help does not wait for the
    // catalog. It has to precede Input and Write, which dereference Entities::entities.
    Entities::Initialize();
    std::string name = command.name;
    if (name == "new") return Write(CourseModel::CreateEmpty(), args);
    auto course = Input(args, code);
    if (!course) return code;
    if (name == "info") return Info(*course);
    if (name == "validate") return Validate(std::move(*course));
    if (name == "render") return Render(std::move(*course), args);
    // What remains is 'convert': reading accepts any of the three forms and writing picks one, so
    // there is no conversion step of its own.
    return Write(*course, args);
}

// Picks the command by the first word. The built-in table is searched before the registered
// commands, so a registered one with the name of a built-in would not be reached.
int Run(int argc, char** argv) {
    if (argc < 2) return Usage("no command given");
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        // The commands in files of their own add their lines after the others.
        std::string more;
        for (const CourseCommand& c : RegisteredCourseCommands())
            more += std::string("  ") + c.summary;
        std::string help = kHelp;
        // Replaces three characters, the "%s" and its line break, because each summary brings its
        // own. With no registered commands the line disappears altogether.
        help.replace(help.find("%s\n"), 3, more);
        std::cout << help;
        return kOk;
    }
    if (name == "--version") {
        std::cout << dg::VersionLine("driftgrid-course") << "\n";
        return kOk;
    }
    for (const Command& command : kCommands)
        if (name == command.name) return RunCommand(command, argc, argv);
    for (const CourseCommand& command : RegisteredCourseCommands())
        if (name == command.name) return command.run(argc, argv);
    return Usage("unknown command '" + name + "'");
}

}  // namespace
}  // namespace dg

int main(int argc, char** argv) {
    int code = dg::Run(argc, argv);
    // What was printed must have reached its reader: a full disk is no success.
    std::string error;
    if (!dg::FlushStandardOutput(error)) {
        std::cerr << "driftgrid-course: " << error << "\n";
        // Success and "course invalid" are both answers given in the output, so losing that output
        // turns them into a write failure. Codes 2 to 4 already report a failure and are kept,
        // since the first cause says more.
        if (code == 0 || code == 1) code = 4;
    }
    return code;
}
