// driftgrid-course design: one course from a hand-written design and a seed.

#include <iostream>

#include "content/course_design.h"
#include "course/entities.h"
#include "course_command.h"
#include "course_files.h"
#include "measure_report.h"
#include "platform/checked_file.h"
#include "platform/command_options.h"

namespace dg {

namespace {

// The same cap goes to the standard input reader and the file reader, so a design piped in meets
// the limit a named one does.
constexpr size_t kMaxDesignBytes = 64 * 1024;  // a design is a page of text

constexpr const char* kDesignHelp =
    R"(usage: driftgrid-course design FILE --seed S [-o OUT] [--to bytes|base64|json]

Lays a course from a hand-written design (docs/course-designs.md): its tier, shape and
pieces in their order and rough places, with calm stretches, decoys and scenery from the
seed (0 to 4294967295). Every key gets its door. The same design and seed give the same
course on every machine.

Without -o the stream bytes go to standard output. With -o OUT, the form follows its
extension (.json, .b64/.txt, else bytes) unless --to names one, and what the generator
measured is printed. A design that cannot be read is answered with its file, line and what
is wrong (exit 3); one whose pieces find no layout, with the reason (exit 1).
)";

// Checks the arguments before it reads the design, and reads the design before it loads the entity
// catalog, so the cheapest mistakes are answered first. Each failure returns at once with its own
// exit code, and the course is written only after parsing and generation have both succeeded.
int RunDesign(int argc, char** argv) {
    std::string seed, output, to;
    std::vector<std::string> words;
    CommandOptions options("driftgrid-course design", kDesignHelp);
    options.Value("--seed", seed).Value("-o", output).Value("--to", to);
    // Words are read from index 2 because argv still holds the program's name and the command's
    // name. Any result other than kContinue is already the exit code.
    int code = options.Parse(argc, argv, 2, &words);
    if (code != CommandOptions::kContinue) return code;
    if (words.size() != 1) return options.Fail("give one design FILE");
    long long s = 0;
    // An empty seed is refused here, so there is no default. The upper bound is the largest 32-bit
    // unsigned value, which is why the cast to uint32_t below loses nothing.
    if (seed.empty() || !ParseWholeNumber(seed, 0, 4294967295LL, s))
        return options.Fail("--seed takes a number from 0 to 4294967295");
    CourseFormat format = CourseFormat::BYTES;
    if (auto wrong = ChooseCourseOutput(output, to, format)) return options.Fail(*wrong);

    std::string error;
    const std::string& file = words[0];
    std::optional<std::string> text = file == "-"
                                          ? ReadStandardInput(kMaxDesignBytes, error)
                                          : ReadWholeFile(file, kMaxDesignBytes, error, "design");
    if (!text) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kCourseUnreadable;
    }
    DesignParse parsed = ParseCourseDesign(*text, file);
    if (!parsed.design) {
        std::cerr << "driftgrid-course: " << parsed.error << "\n";
        return kCourseUnreadable;
    }
    // Has to come before the first use of *Entities::entities, which the generator and the writer
    // both dereference.
    Entities::Initialize();
    DesignedCourse built =
        GenerateDesignedCourse(*parsed.design, static_cast<uint32_t>(s), *Entities::entities);
    // Tested before the writer is called, so a seed that finds no layout leaves an existing output
    // file as it was.
    if (!built.error.empty()) {
        std::cerr << "driftgrid-course: " << file << ": no layout kept its promises ("
                  << built.error << "); try another seed\n";
        return kCourseInvalid;
    }
    if (!WriteCourseArgument(built.made.course, format, output, *Entities::entities, error)) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kCourseWriteFailed;
    }
    // The course itself has gone to standard output in this case, and a report printed after it
    // would end up in the same stream.
    if (output == "-") return kCourseOk;
    std::cout << "design: " << parsed.design->name << " (" << parsed.design->idea << ")\n";
    PrintCourseMeasure(built.made);
    return kCourseOk;
}

// The initializer does the work: it runs during static initialization, so Run in main.cpp finds
// the command in the registered list. Nothing refers to this variable, so the object file has to
// be linked in explicitly rather than picked from a static library on demand.
const bool registered =
    RegisterCourseCommand({"design",
                           "design FILE --seed S [-o OUT] [--to bytes|base64|json]\n"
                           "        Lay a course from a hand-written design and a seed.\n",
                           RunDesign});

}  // namespace
}  // namespace dg
