// driftgrid-course prove: searches for a winning run of a course.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "autopilot/prover.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "course_command.h"
#include "course_files.h"
#include "driving/standalone_content.h"
#include "platform/command_options.h"
#include "platform/log.h"

namespace dg {
namespace {

// Beyond the tool's shared codes: what the search found.
constexpr int kUnwinnable = 1;  // no run can win: the grid cannot reach the goal
// 2 to 4 are taken by wrong arguments, an unreadable course and a failed write, so this result
// gets the next free code.
constexpr int kNotFound = 5;    // no winning run found (it may still exist)

// The ranges and defaults here are typed by hand. RunProve repeats the ranges in its parse calls
// and error messages and sets the default of 5 seeds, so change both places together.
constexpr const char* kHelp =
    R"(usage: driftgrid-course prove FILE [-o RUN] [--seeds N] [--seed K] [--budget SECONDS]
                             [--min-clearance CELLS] [--beam-width N]

Searches for a winning run: the finish reached, or for a fight course the boss brought to
0 HP for each of the seeds 1 to N (default 5; each seed shuffles the bands otherwise). Each
run found is replayed from frame 0 before it counts. Tiers, cheapest first: 1 the grid
(unreachable goal, or a time limit below the fastest way there: unwinnable), 2 pure pursuit along the cheapest road, 3 detours, backing
up from where the best attempt failed, and a beam search over held steering values.

  -o RUN            write the winning run to RUN; a fight course writes one per seed,
                    RUN with ".SEED" before its extension (boss.run: boss.1.run, ...)
  --seeds N         band orders to prove for a fight course, 1 to 100 (default 5)
  --seed K          prove band order K alone (1 to 100), for a fight course
  --budget SECONDS  wall-clock time for the whole search, 1 to 86400 (default 60)
  --max-tier T      try tiers 1 to T only (default 3)
  --min-clearance CELLS
                    count only runs whose grounded wheels keep at least CELLS (0 to 10,
                    such as 0.25) from the nearest edge, wall or hazard all the way
  --beam-width N    states the beam keeps at each step, 3 to 1000 (default 12): wider
                    finds timings a narrow beam drops, slower

Prints the effort (tiers tried, simulated seconds, wall time) and the margins found
(smallest clearance between a wheel and an edge, wall or hazard; time left).
Exit codes: 0 found, 1 unwinnable (the reason is printed), 2 wrong arguments, 3 input is
not a course, 4 a run could not be written, 5 not found (which does not mean impossible).
)";

// Puts the seed before the extension of the path's last component, so that the runs of a fight
// course don't overwrite each other: "out/boss.run" with seed 2 gives "out/boss.2.run".
std::string SeedPath(const std::string& path, uint32_t seed) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const std::string tag = "." + std::to_string(seed);
    // In these cases the dot starts no extension, so the tag goes at the end: no dot at all, a dot
    // in a directory name ("runs.d/boss" gives "runs.d/boss.3"), or a name that begins with its
    // dot ("runs/.boss"). Without a slash, slash + 1 wraps round to 0, which repeats the dot == 0
    // test.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 ||
        dot == slash + 1)
        return path + tag;
    return path.substr(0, dot) + tag + path.substr(dot);
}

// Two decimals for any quantity, so 3.14159 gives "3.14"; RunProve also formats clearances with
// it. snprintf cuts text that would not fit the buffer.
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

// Checks every option before it loads the course, hands the search to Prove, then turns the report
// into printed lines, run files and an exit code. Results go to standard output, failures to
// standard error.
int RunProve(int argc, char** argv) {
    std::string output, seedsText, seedText, budgetText, tierText, clearanceText, beamText;
    std::vector<std::string> words;
    CommandOptions options("driftgrid-course prove", kHelp);
    options.Value("-o", output)
        .Value("--seeds", seedsText)
        .Value("--seed", seedText)
        .Value("--min-clearance", clearanceText)
        .Value("--beam-width", beamText)
        .Value("--budget", budgetText)
        .Value("--max-tier", tierText);
    // Parsing starts at index 2 because argv[1] is the command's own name. Any result but
    // kContinue is already the exit code.
    const int parsed = options.Parse(argc, argv, 2, &words);
    if (parsed != CommandOptions::kContinue) return parsed;
    if (words.empty()) return options.Fail("prove needs a course file");
    if (words.size() > 1) return options.Fail("unexpected argument '" + words[1] + "'");
    ProveOptions prove;
    prove.seeds = 5;
    long long n = 0;
    // An empty text means the option was not given, so the value already in prove stands. The same
    // test guards each option below.
    if (!seedsText.empty()) {
        if (!ParseWholeNumber(seedsText, 1, 100, n))
            return options.Fail("--seeds takes a number from 1 to 100, not '" + seedsText + "'");
        prove.seeds = static_cast<int>(n);
    }
    if (!seedText.empty()) {
        if (!ParseWholeNumber(seedText, 1, 100, n))
            return options.Fail("--seed takes a number from 1 to 100, not '" + seedText + "'");
        // Set beside prove.seeds, which keeps its own value; Prove receives both.
        prove.onlySeed = static_cast<int>(n);
    }
    if (!clearanceText.empty()) {
        double cells = 0;
        if (!ParseDecimal(clearanceText, 0, 10, cells))
            return options.Fail("--min-clearance takes cells from 0 to 10, not '" + clearanceText +
                                "'");
        prove.minClearance = static_cast<float>(cells);
    }
    if (!beamText.empty()) {
        if (!ParseWholeNumber(beamText, 3, 1000, n))
            return options.Fail("--beam-width takes a number from 3 to 1000, not '" + beamText +
                                "'");
        prove.beamWidth = static_cast<int>(n);
    }
    if (!budgetText.empty()) {
        if (!ParseWholeNumber(budgetText, 1, 86400, n))
            return options.Fail("--budget takes whole seconds from 1 to 86400, not '" + budgetText +
                                "'");
        prove.budget = static_cast<double>(n);
    }
    if (!tierText.empty()) {
        if (!ParseWholeNumber(tierText, 1, 3, n))
            return options.Fail("--max-tier takes 1, 2 or 3, not '" + tierText + "'");
        prove.maxTier = static_cast<int>(n);
    }
    // Tested before the search, so that an unusable output name doesn't cost a whole budget of
    // searching first.
    if (output == "-") return options.Fail("-o takes a file: a run is bytes, not text");

    // Has to come before the course is read, because that call dereferences Entities::entities.
    driving::EnsureStandaloneContent();
    Log::SetQuiet(true);
    std::string error;
    auto course = ReadCourseArgument(words[0], *Entities::entities, error);
    if (!course) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kCourseUnreadable;
    }
    ProveReport report = Prove(*course, prove);
    // A refused course ends like an unreadable one, with the same exit code and before any effort
    // is printed.
    if (report.verdict == ProveReport::REFUSED) {
        std::cerr << "driftgrid-course: " << report.reason << "\n";
        return kCourseUnreadable;
    }

    for (const TierEffort& e : report.effort)
        std::cout << "tier " << e.tier << ": " << e.attempts << " attempt"
                  << (e.attempts == 1 ? "" : "s") << ", " << Seconds(e.simulatedSeconds)
                  << " s simulated, " << Seconds(e.wallSeconds) << " s wall\n";
    std::cout << "wall time: " << Seconds(report.wallSeconds) << " s\n";
    // Returns ahead of the seed loop, so this verdict prints its reason but no seed lines and
    // writes no file.
    if (report.verdict == ProveReport::UNWINNABLE) {
        std::cout << "unwinnable: " << report.reason << "\n";
        return kUnwinnable;
    }
    int written = 0;
    for (const SeedProof& s : report.seeds) {
        std::cout << (report.fight ? "seed " + std::to_string(s.seed) + ": " : std::string());
        if (!s.found) {
            std::cout << "not found\n";
            // One failed seed doesn't end the loop: runs found for later seeds are still printed
            // and written, even if the verdict then gives exit code 5.
            continue;
        }
        std::cout << "found by tier " << s.tier << ", " << s.outcome.frames << " frames";
        // The time left is printed only for a run that was timed.
        if (s.outcome.timed) std::cout << ", " << Seconds(s.outcome.timeLeft) << " s left";
        std::cout << ", minimum clearance " << Seconds(s.minClearance) << "\n";
        if (output.empty()) continue;
        // Only a fight course can yield several runs to write, so any other course uses the given
        // name unchanged.
        const std::string path = report.fight ? SeedPath(output, s.seed) : output;
        if (!WriteRunFile(path, s.run, error)) {
            std::cerr << "driftgrid-course: " << error << "\n";
            // Stops at the first failed write, whatever the verdict was. Files written for earlier
            // seeds stay where they are.
            return kCourseWriteFailed;
        }
        ++written;
    }
    if (written) std::cout << written << " run" << (written == 1 ? "" : "s") << " written\n";
    // The report's verdict decides the exit code, not the number of runs found or written.
    if (report.verdict == ProveReport::FOUND) {
        std::cout << "found\n";
        return kCourseOk;
    }
    std::cout << (report.budgetSpent ? "not found within the budget"
                                     : "not found by the tiers tried")
              << " (the course may still be winnable)\n";
    return kNotFound;
}

// Initialising this constant is what registers the command, as a side effect at program start.
// Nothing else here refers to RunProve, so removing the unused-looking constant would remove the
// command.
const bool registered = RegisterCourseCommand(
    {"prove",
     "prove FILE [-o RUN] [--seeds N] [--seed K] [--budget SECONDS] [--min-clearance CELLS]\n"
     "        Search for a winning run (fight: one per seed) and print the effort and margins.\n"
     "        Exit 1 unwinnable, 5 not found.\n",
     RunProve});

}  // namespace
}  // namespace dg
