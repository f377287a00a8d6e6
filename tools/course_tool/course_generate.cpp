// driftgrid-course generate: one course from a seed and a tier.

#include <iostream>

#include "content/course_generator.h"
#include "course/entities.h"
#include "course_command.h"
#include "course_files.h"
#include "measure_report.h"
#include "platform/command_options.h"

namespace dg {

namespace {

// Makes one course from a seed, a tier and an attempt, and writes it to a file or standard output.
// RunGenerate checks every argument, generates, checks the result against the course rules and
// only then writes, so a refused course leaves no output behind. What the generator measured is
// printed only when the course itself went to a file.
constexpr const char* kGenerateHelp =
    R"(usage: driftgrid-course generate --seed S --tier T [--fight] [--attempt N] [--mended-pieces]
                                [-o FILE] [--to bytes|base64|json]

Makes a course route first: the route from start to finish, then challenge pieces from the
tier's difficulty budget (tier 1 a wide road, tier 10 every piece family), calm stretches and
decoys. --fight makes a fight course: a start band, four middle bands that join in any order,
each with friendly missiles, and a boss band. The same seed (0 to 4294967295), tier (1 to 10)
and attempt (default 0) give the same course on every machine. --mended-pieces puts keys only
where a door needs them and joins ephemeral bridges to the road at both ends, as hand-written
designs have them (the shipped campaign's seeds are laid without it).

Without -o the stream bytes go to standard output. With -o FILE, the form follows its
extension (.json, .b64/.txt, else bytes) unless --to names one, and what the generator
measured is printed: the pieces, the difficulty, the route's clearance and length.
)";

int RunGenerate(int argc, char** argv) {
    std::string seed, tier, attempt = "0", output, to;
    bool fight = false, mended = false;
    CommandOptions options("driftgrid-course generate", kGenerateHelp);
    options.Value("--seed", seed)
        .Value("--tier", tier)
        .Value("--attempt", attempt)
        .Flag("--fight", fight)
        .Flag("--mended-pieces", mended);
    options.Value("-o", output).Value("--to", to);
    // Parsing starts at argument 2, since argument 1 is the command's name. Anything but kContinue
    // is already the exit code.
    int code = options.Parse(argc, argv, 2);
    if (code != CommandOptions::kContinue) return code;
    long long s = 0, t = 0, a = 0;
    // Seed and tier have no default, so an empty text is an error here, while the attempt starts
    // as "0" and needs no such test. The ranges are checked in long long, so the narrowing casts
    // below keep the value.
    if (seed.empty() || !ParseWholeNumber(seed, 0, 4294967295LL, s))
        return options.Fail("--seed takes a number from 0 to 4294967295");
    if (tier.empty() ||
        !ParseWholeNumber(tier, GeneratorSettings::MIN_TIER, GeneratorSettings::MAX_TIER, t))
        return options.Fail("--tier takes a number from 1 to 10");
    if (!ParseWholeNumber(attempt, 0, 1000000, a))
        return options.Fail("--attempt takes a number from 0 to 1000000");
    CourseFormat format = CourseFormat::BYTES;
    // Settled before generating, so a wrong --to or a terminal as the target fails at once. From
    // here on output is never empty: it is a path or "-".
    if (auto wrong = ChooseCourseOutput(output, to, format)) return options.Fail(*wrong);

    // Must come before Entities::entities is dereferenced for the generator, the check and the
    // writer.
    Entities::Initialize();
    GeneratorSettings settings;
    settings.seed = static_cast<uint32_t>(s);
    settings.tier = static_cast<int>(t);
    settings.attempt = static_cast<int>(a);
    settings.fight = fight;
    settings.mendedPieces = mended;
    GeneratedCourse made = GenerateCourse(settings, *Entities::entities);
    // An empty text means the course is valid. The exit code is the one for an invalid course, so
    // a script can tell this from wrong arguments and try the next attempt.
    if (std::string broken = CheckCourse(made.course, *Entities::entities); !broken.empty()) {
        // The generator gives up only after many layouts; say so rather than write it.
        std::cerr << "driftgrid-course: no course kept its promises for this seed and tier ("
                  << broken << "); try another attempt\n";
        return kCourseInvalid;
    }
    std::string error;
    if (!WriteCourseArgument(made.course, format, output, *Entities::entities, error)) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kCourseWriteFailed;
    }
    // Standard output holds the course itself in this case, and a report after it would spoil the
    // data for whatever reads it.
    if (output == "-") return kCourseOk;
    std::cout << "tier: " << settings.tier << (fight ? " (fight)" : "") << "\n";
    PrintCourseMeasure(made);
    return kCourseOk;
}

// Registers the command during static initialization, so main needs no mention of it.
const bool registered = RegisterCourseCommand(
    {"generate",
     "generate --seed S --tier T [--fight] [--attempt N] [-o FILE] [--to bytes|base64|json]\n"
     "        Make a course route first from a seed and a tier (1 to 10).\n",
     RunGenerate});

}  // namespace
}  // namespace dg
