// driftgrid-course difficulty: story courses played by a noisy simulated
// player, and how close their stored runs come to losing.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "autopilot/difficulty_score.h"
#include "autopilot/perturbed_driver.h"
#include "autopilot/run_margins.h"
#include "content/campaign.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "course_command.h"
#include "driving/standalone_content.h"
#include "platform/command_options.h"
#include "platform/log.h"

namespace dg {
namespace {

constexpr const char* kHelp =
    R"(usage: driftgrid-course difficulty DIR [--only ID,...] [--tries N] [--seed S]

Plays every course of the campaign in DIR (its "courses.tsv", packed streams and stored runs)
with a simulated player that follows the line of the course's stored winning run (one per
band order of a fight) with steering noise, a reaction delay, a slower hand and a shorter or
speed-blind look-ahead, N tries a course (default 50) over those drivers in turn, seeded
from S (default 1): the same arguments print the same table.

Prints one tab-separated line per course after a header: its id, name, number, distance,
whether it is a fight and the difficulty its pieces gave it when it was made; the tries and
wins, the share won, the median time slack of the wins (time left over the limit; "-"
without a limit) and their median clearance (cells), the difficulty from 0 to 1 and its
step from 1 to 10; the stored runs' smallest clearance and slack, and those of them under
0.25 cells of clearance or 10 % slack ("-": none); the wins of each driver in turn.
'driftgrid-course difficulty-report' sums such a table up.
Exit codes: 0 done, 2 wrong arguments, 3 DIR holds no readable campaign, an id is unknown
or a course could not be measured (a stored run that no longer wins, say).
)";

// Formats with a fixed number of decimals, so 0.5 becomes "0.500" and the table's columns stay
// alike. snprintf cuts anything longer than 31 characters instead of overrunning the buffer.
std::string Fixed(double value, int digits = 3) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// Empty items are dropped and repeats collapse, so "a,,b,a" gives a and b. An empty text gives an
// empty set, which RunDifficulty takes to mean that no filter was asked for.
std::set<std::string> SplitIds(const std::string& text) {
    std::set<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.insert(item);
    return out;
}

// One course's line, or an empty string (said on stderr) when it cannot be
// measured.
std::string Measure(const CampaignEntry& e, const CourseModel& course, const std::string& dir,
                    int tries, uint32_t seed) {
    std::vector<DrivingLine> lines;
    // Starting values for the minimum, far above any real clearance or slack. The row prints "-"
    // in their place when the entry has no stored runs, or for slack when the runs are not timed.
    float runClearance = 1e9f, runSlack = 1e9f;
    bool timed = false;
    std::string tight;
    // Stored runs are numbered from 1. Each one is checked, measured and turned into a line to
    // follow, and the first that cannot be read or does not win ends the whole course with an
    // empty string.
    for (int k = 1; k <= e.runs; ++k) {
        std::string error;
        auto run = ReadRunFile(dir + "/" + CampaignRunFile(e, static_cast<uint32_t>(k)), error);
        if (!run) {
            std::cerr << "driftgrid-course: " << error << "\n";
            return {};
        }
        const RunMargins m = MeasureRunMargins(course, *run);
        // The simulated players follow these lines, so a run that loses would make the trial
        // measure the wrong thing.
        if (!m.won) {
            std::cerr << "driftgrid-course: " << e.id << ": stored run " << k << " does not win"
                      << (m.error.empty() ? "" : ": " + m.error) << "\n";
            return {};
        }
        runClearance = std::min(runClearance, m.minClearance);
        // Clearance is tested for each run, slack only for a timed one. With the limits the help
        // names, a timed run with 0.3 cells of clearance and 8 % slack is listed for its slack
        // alone.
        if (m.minClearance < kTightClearance || (m.timed && m.slack < kTightSlack))
            tight += (tight.empty() ? "" : ",") + CampaignRunFile(e, static_cast<uint32_t>(k));
        timed = m.timed;
        if (m.timed) runSlack = std::min(runSlack, m.slack);
        lines.push_back(LineOfRun(course, *run));
    }
    // An entry without stored runs is driven along the road's own line, so TryCourse gets at least
    // one line to follow.
    if (lines.empty()) lines.push_back(LineOfRoad(course, 1));
    const CourseTrial trial = TryCourse(course, lines, tries, seed);
    // Without a single win there are no slacks to take a median of; the row then shows "-" for
    // slack and clearance, while the difficulty value and step are still printed.
    const float slack = Median(trial.slacks);
    const float value = DifficultyValue(trial.winRate(), trial.timed, slack);
    // Joined with slashes, as in "10/9/3/10/8", so that the list stays one cell. DriverWins in the
    // report command splits it again and expects one number per driver profile, zeros included.
    std::string byDriver;
    for (int wins : trial.winsByProfile)
        byDriver += (byDriver.empty() ? "" : "/") + std::to_string(wins);
    std::ostringstream row;
    // The 17 cells follow the header RunDifficulty prints, in the same order. The report finds
    // cells by their position under that header, so a cell added or moved here must be added or
    // moved there too, and in kColumns if the report is to require it.
    row << e.id << '\t' << e.name << '\t' << e.number << '\t' << e.distance << '\t'
        << (e.fight ? 1 : 0) << '\t' << e.difficulty << '\t' << trial.tries << '\t' << trial.wins
        << '\t' << Fixed(trial.winRate()) << '\t'
        << (trial.timed && trial.wins ? Fixed(slack) : "-") << '\t'
        << (trial.wins ? Fixed(Median(trial.clearances)) : "-") << '\t' << Fixed(value) << '\t'
        << DifficultyStep(value) << '\t' << (e.runs ? Fixed(runClearance) : "-") << '\t'
        << (e.runs && timed ? Fixed(runSlack) : "-") << '\t' << (tight.empty() ? "-" : tight)
        << '\t' << byDriver;
    return row.str();
}

// Prints the header once the campaign has loaded whole, then a row for each course that could be
// measured. Rows go to standard output and complaints to standard error, so the table can be
// redirected into a file and handed to 'difficulty-report'.
int RunDifficulty(int argc, char** argv) {
    std::string only, triesText, seedText;
    std::vector<std::string> words;
    CommandOptions options("driftgrid-course difficulty", kHelp);
    options.Value("--only", only).Value("--tries", triesText).Value("--seed", seedText);
    const int parsed = options.Parse(argc, argv, 2, &words);
    if (parsed != CommandOptions::kContinue) return parsed;
    if (words.empty()) return options.Fail("difficulty needs the campaign folder");
    if (words.size() > 1) return options.Fail("unexpected argument '" + words[1] + "'");
    long long tries = 50, seed = 1;
    // An option that was not given leaves its text empty, which skips the parse and keeps the
    // defaults of 50 tries and seed 1.
    if (!triesText.empty() && !ParseWholeNumber(triesText, 1, 10000, tries))
        return options.Fail("--tries takes a number from 1 to 10000, not '" + triesText + "'");
    if (!seedText.empty() && !ParseWholeNumber(seedText, 0, 0xffffffffLL, seed))
        return options.Fail("--seed takes a number from 0 to 4294967295, not '" + seedText + "'");

    driving::EnsureStandaloneContent();
    Log::SetQuiet(true);
    const std::string dir = words[0];
    // Reading through the buffer iterators does not set the stream's end or fail flags, so the
    // later test of `in` still tells whether the file could be opened. A file that did not open
    // gives an empty text.
    std::ifstream in(dir + "/" + kCampaignTable);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    auto table = ReadCampaignTable(text, error);
    if (!in || !table) {
        std::cerr << "driftgrid-course: " << dir << "/" << kCampaignTable << ": "
                  << (error.empty() ? "cannot be read" : error) << "\n";
        return kCourseUnreadable;
    }
    LoadedCampaign campaign = LoadCampaign(dir);
    // The loop below pairs table lines with loaded courses by counting. One course missing from
    // the campaign would shift each one after it onto the wrong id, so a partly loaded campaign is
    // refused.
    if (!campaign.error.empty() || !campaign.missing.empty() || !campaign.problems.empty()) {
        std::cerr << "driftgrid-course: " << dir << ": the campaign does not load whole\n";
        return kCourseUnreadable;
    }
    std::set<std::string> wanted = SplitIds(only);
    const bool some = !wanted.empty();
    std::cout << "id\tname\tnumber\tdistance\tfight\tpieces\ttries\twins\twin_"
                 "rate\tslack\tclearance\tvalue\t"
                 "step\trun_clearance\trun_slack\ttight_runs\twins_by_driver\n";
    // Separate positions in the campaign's two lists. For a table of a course, a final and another
    // course, the loop takes courses[0], finals[0] and courses[1].
    size_t c = 0, f = 0;
    int failed = 0;
    for (const CampaignEntry& e : *table) {
        // Has to stay ahead of the filter: the counters must advance for skipped entries too, or
        // the next wanted id would be paired with another entry's course.
        CourseAsset& asset = e.final ? campaign.finals[f++] : campaign.courses[c++];
        // Erasing both tests the id and marks it as found, so what is left in `wanted` after the
        // loop are the ids the table does not hold.
        if (some && !wanted.erase(e.id)) continue;
        auto course = ReadCourseStream(asset._data).value;
        const std::string row =
            course ? Measure(e, *course, dir, static_cast<int>(tries), static_cast<uint32_t>(seed))
                   : std::string();
        // A course that fails costs its row but not the others; the failure shows in the exit code
        // at the end.
        if (row.empty()) {
            ++failed;
            continue;
        }
        // Flushed row by row, since each course takes many simulated tries: a reader sees
        // progress, and rows already measured survive an interruption.
        std::cout << row << "\n" << std::flush;
    }
    for (const std::string& id : wanted) {
        std::cerr << "driftgrid-course: no course '" << id << "' in " << dir << "\n";
        ++failed;
    }
    return failed ? kCourseUnreadable : kCourseOk;
}

// Registered during static initialization, before Run in main.cpp looks the command up.
// RunDifficulty receives the program's argv unchanged.
const bool registered = RegisterCourseCommand(
    {"difficulty",
     "difficulty DIR [--only ID,...] [--tries N] [--seed S]\n"
     "        Play the campaign's courses with a noisy simulated player and print a table.\n",
     RunDifficulty});

}  // namespace
}  // namespace dg
