// driftgrid-course difficulty-report: sums up a table of 'difficulty' lines:
// the order of difficulty along the story, the jumps between neighbours and
// the stored runs that came close to losing.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "autopilot/difficulty_score.h"
#include "autopilot/perturbed_driver.h"
#include "course_command.h"
#include "platform/checked_file.h"
#include "platform/command_options.h"

namespace dg {
namespace {

constexpr const char* kHelp =
    R"(usage: driftgrid-course difficulty-report TABLE [-o FILE]

Reads the tab-separated lines 'driftgrid-course difficulty' prints (one header, then one line
per course, in any order; "-" reads standard input) and writes a Markdown page to FILE
(default standard output): Spearman's rank correlation of the difficulty with the course
number and with the distance from the start, the neighbouring numbered courses whose steps
lie more than one apart, the stored runs under 0.25 cells of clearance or 10 % time slack,
and the whole table in story order.
Exit codes: 0 done, 2 wrong arguments, 3 TABLE is no such table, 4 FILE could not be written.
)";

// The names the header must contain. ReadRows looks them up by name, so their order in the table
// is free and extra columns are accepted.
const char* const kColumns[] = {
    "id",    "name",          "number",    "distance",   "fight",         "pieces",
    "tries", "wins",          "win_rate",  "slack",      "clearance",     "value",
    "step",  "run_clearance", "run_slack", "tight_runs", "wins_by_driver"};

using Row = std::map<std::string, std::string>;

// Empty cells between separators are kept, but one at the very end is lost: "a\t\tb" gives three
// cells, "a\t" gives one, and an empty text gives none. A table line whose last cell is empty
// therefore has one cell fewer than the header.
std::vector<std::string> Split(const std::string& line, char by = '\t') {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, by);) out.push_back(cell);
    return out;
}

// Accepts the text only when the number fills it: for "0.5x" from_chars stops before the end and
// the result is empty, as it is for an empty text. Words such as "inf" and "nan" do parse, which
// is why isfinite is asked too. Unlike stod, from_chars ignores the locale, so the decimal point
// is read alike everywhere.
std::optional<double> Decimal(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "10/9/3/10/8": each driver's wins; empty when it is not such a list.
std::vector<int> DriverWins(const std::string& text) {
    std::vector<int> wins;
    long long n = 0;
    for (const std::string& cell : Split(text, '/')) {
        // One bad cell empties the whole list, so a caller needs to compare just the size with the
        // number of drivers.
        if (!ParseWholeNumber(cell, 0, 1000000, n)) return {};
        wins.push_back(static_cast<int>(n));
    }
    return wins;
}

// Turns the text into rows keyed by column name and stops at the first bad line. Its checks are
// what the rest relies on: Whole, Report and DriverTotals convert cells without testing them
// again. On failure `rows` may already hold the lines before the bad one.
bool ReadRows(std::istream& in, std::vector<Row>& rows, std::string& error) {
    std::string line;
    if (!std::getline(in, line)) {
        error = "the table is empty";
        return false;
    }
    const std::vector<std::string> header = Split(line);
    // Checked once here, so that the lookups by column name further down, row.at among them, find
    // their cell.
    for (const char* column : kColumns)
        if (std::find(header.begin(), header.end(), column) == header.end()) {
            error = std::string("the header has no column '") + column + "'";
            return false;
        }
    for (int n = 2; std::getline(in, line); ++n) {
        if (line.empty() || line == "\r") continue;
        // Lines of several runs put together repeat the header.
        if (line.rfind("id\t", 0) == 0) continue;
        const std::vector<std::string> cells = Split(line);
        // Cells get their names by position in the loop below, so a line of another length would
        // put values under the wrong column or read past the header.
        if (cells.size() != header.size()) {
            error = "line " + std::to_string(n) + " has " + std::to_string(cells.size()) +
                    " cells, the header " + std::to_string(header.size());
            return false;
        }
        Row row;
        for (size_t i = 0; i < cells.size(); ++i) row[header[i]] = cells[i];
        long long whole = 0;
        for (const char* column : {"number", "distance", "pieces", "tries", "wins", "step"})
            if (!ParseWholeNumber(row[column], 0, 1000000, whole)) {
                error = "line " + std::to_string(n) + ": " + column + " is not a whole number";
                return false;
            }
        // Report dereferences the result of Decimal for this column without a test, so a value
        // that does not parse has to be stopped here.
        if (!Decimal(row["value"])) {
            error = "line " + std::to_string(n) + ": value is not a number";
            return false;
        }
        // DriverTotals indexes the wins by driver, so a shorter list would be read past its end.
        // An unreadable list comes back empty and fails the same comparison.
        if (DriverWins(row["wins_by_driver"]).size() != DriverProfiles().size()) {
            error = "line " + std::to_string(n) + ": wins_by_driver does not hold " +
                    std::to_string(DriverProfiles().size()) + " whole numbers";
            return false;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// Throws on a missing column or a cell that is no number, so it is meant for rows and columns
// ReadRows has checked.
int Whole(const Row& row, const char* column) {
    return std::stoi(row.at(column));
}

std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Turns a share into whole per cent, "0.256" into "26 %". The "-" that stands for no time limit or
// no value passes through, as std::stod would throw on it.
std::string Percent(const std::string& share) {
    if (share == "-") return share;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%", std::stod(share) * 100);
    return text;
}

// Each driver's wins over every course, against its tries (the drivers take
// the tries of a course in turn).
std::string DriverTotals(const std::vector<Row>& rows) {
    const std::vector<DriverProfile>& drivers = DriverProfiles();
    const int count = static_cast<int>(drivers.size());
    // Both lists are indexed by the driver's place in DriverProfiles(), which is also the order of
    // the numbers in wins_by_driver.
    std::vector<int> wins(drivers.size(), 0), tries(drivers.size(), 0);
    for (const Row& r : rows) {
        const std::vector<int> won = DriverWins(r.at("wins_by_driver"));
        const int t = Whole(r, "tries");
        for (int d = 0; d < count; ++d) {
            wins[static_cast<size_t>(d)] += won[static_cast<size_t>(d)];
            // The tries are dealt out in turn, so the first drivers get one more when they do not
            // divide evenly: 52 tries over five drivers make 11, 11, 10, 10 and 10. This has to
            // match how the trials were dealt, or the shares below come out wrong.
            tries[static_cast<size_t>(d)] += t / count + (d < t % count ? 1 : 0);
        }
    }
    std::string out;
    for (size_t d = 0; d < drivers.size(); ++d) {
        // A table without rows leaves the tries at zero, and the share is then given as 0 instead
        // of dividing by it.
        const double share = tries[d] ? 100.0 * wins[d] / tries[d] : 0;
        char text[64];
        std::snprintf(text, sizeof text, "%d/%d (%.0f %%)", wins[d], tries[d], share);
        out += (out.empty() ? "" : ", ") + drivers[d].name + " " + text;
    }
    return out;
}

std::string DriverNames() {
    std::string names;
    for (const DriverProfile& p : DriverProfiles()) names += (names.empty() ? "" : ", ") + p.name;
    return names;
}

// Builds the whole page as one string from rows ReadRows has checked. It takes the rows by value
// because it sorts them, and the statistics, the lists and the final table all read that one
// sorted copy.
std::string Report(std::vector<Row> rows) {
    // Story order: by distance from the start, numbered courses by number,
    // then the bosses and final sections of that distance.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        auto key = [](const Row& r) {
            // Bosses and finals carry number 0, which would sort them first. Replaced by 1 << 30,
            // above the 1000000 ReadRows allows, they follow the numbered courses of their
            // distance: numbers 7, 0 and 8 come out as 7, 8, 0. The id settles ties.
            const int number = Whole(r, "number");
            return std::make_tuple(Whole(r, "distance"), number ? number : 1 << 30, r.at("id"));
        };
        return key(a) < key(b);
    });
    // Parallel lists for the rank correlations: entry i of both lists in a pair comes from the
    // same row. byNumber and numbers hold the numbered courses alone; byDistance, distances and
    // pieces hold every row, which is why byDistance can be paired with either of the other two.
    std::vector<double> byNumber, numbers, byDistance, distances, pieces;
    // Points into `rows`, so the rows must not be sorted, added to or removed from after this is
    // filled.
    std::vector<const Row*> numbered;
    for (const Row& r : rows) {
        const double value = *Decimal(r.at("value"));
        byDistance.push_back(value);
        distances.push_back(Whole(r, "distance"));
        pieces.push_back(Whole(r, "pieces"));
        if (Whole(r, "number") > 0) {
            byNumber.push_back(value);
            numbers.push_back(Whole(r, "number"));
            numbered.push_back(&r);
        }
    }
    std::ostringstream out;
    // The number of tries in the text is read from the first row in story order, so it speaks for
    // the whole page when the table was made with one --tries value. A table of no rows gets "0",
    // since front() on an empty vector is undefined.
    out << "# Difficulty measured by play\n\n"
        << "Every story course and final section played by a simulated player that follows the\n"
        << "line of the course's stored winning run with steering noise, a reaction delay, a\n"
        << "slow hand, or a short or speed-blind look-ahead (`src/autopilot/perturbed_driver.h`).\n"
        << "Difficulty runs from 0 (every try won with half the time limit left) to 1 (no try\n"
        << "won), and its step from 1 to 10. " << (rows.empty() ? "0" : rows.front().at("tries"))
        << " tries a course, the drivers in turn:\n"
        << DriverNames() << " (their wins are the last column). Made by\n"
        << "`scripts/difficulty.sh`.\n\n"
        << "## Summary\n\n"
        << "- Spearman rank correlation of difficulty with the course number: "
        << Fixed(SpearmanCorrelation(byNumber, numbers)) << " (" << numbers.size()
        << " numbered courses)\n"
        << "- with the distance from the start: "
        << Fixed(SpearmanCorrelation(byDistance, distances)) << " (" << distances.size()
        << " courses, bosses and final sections included)\n"
        << "- with the difficulty the generator gave each course from its pieces: "
        << Fixed(SpearmanCorrelation(byDistance, pieces)) << "\n";
    // The rows are in order of distance, but neighbours are meant by number. Sorting the pointers
    // leaves the order of the rows for the table at the end untouched.
    std::sort(numbered.begin(), numbered.end(),
              [](const Row* a, const Row* b) { return Whole(*a, "number") < Whole(*b, "number"); });
    std::string jumps;
    int jumpCount = 0;
    for (size_t i = 1; i < numbered.size(); ++i) {
        const Row &a = *numbered[i - 1], &b = *numbered[i];
        // A table of selected courses can have holes: 4 followed by 6 is no pair of neighbours,
        // and neither are two rows with the same number.
        if (Whole(b, "number") != Whole(a, "number") + 1) continue;
        // From step 3 to step 5 is a gap of +2 and is listed; from 5 to 4 is -1 and is not. The
        // plus sign is added by hand below because to_string writes only a minus.
        const int gap = Whole(b, "step") - Whole(a, "step");
        if (gap <= 1 && gap >= -1) continue;
        ++jumpCount;
        jumps += "  - " + std::to_string(Whole(a, "number")) + " (" + a.at("id") + ", step " +
                 a.at("step") + ") to " + std::to_string(Whole(b, "number")) + " (" + b.at("id") +
                 ", step " + b.at("step") + "): " + (gap > 0 ? "+" : "") + std::to_string(gap) +
                 "\n";
    }
    out << "- Wins of each driver over the campaign: " << DriverTotals(rows) << "\n"
        << "- Neighbouring numbered courses more than one step apart: " << jumpCount << "\n"
        << jumps;
    std::string tight;
    int tightCount = 0;
    for (const Row& r : rows) {
        if (r.at("tight_runs") == "-") continue;
        std::stringstream files(r.at("tight_runs"));
        // A course takes one line in the list however many of its runs are tight, while the count
        // goes by file: "a,b" adds two.
        for (std::string file; std::getline(files, file, ',');) ++tightCount;
        tight += "  - " + r.at("id") + ": " + r.at("tight_runs") + " (smallest clearance " +
                 r.at("run_clearance") + " cells, slack " + Percent(r.at("run_slack")) + ")\n";
    }
    // The limits come from the same constants Measure uses to fill tight_runs, so the sentence and
    // the list cannot drift apart in one build. The table itself is not tested again.
    out << "- Stored runs under " << kTightClearance << " cells of clearance or "
        << kTightSlack * 100 << " % time slack: " << tightCount << "\n"
        << tight << "\n## Courses in story order\n\n"
        << "Slack is the time left over the limit (\"-\": no limit), the median of the winning\n"
        << "tries; clearance the cells between a grounded wheel and the nearest deadly cell,\n"
        << "the median of the winning tries' smallest (-0.5: a wheel over the void or on a\n"
        << "wall's or hazard's cell while the car held on). The stored runs' columns are their\n"
        << "smallest over the course's runs.\n\n"
        << "| id | name | number | distance | fight | pieces | won | slack | clearance | "
           "difficulty | step | run clearance | run slack | wins by driver |\n"
        << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    // The 14 cells have to stay in the order of the Markdown header written just above, which is
    // fixed text and is not derived from kColumns.
    for (const Row& r : rows) {
        out << "|";
        for (const std::string& cell :
             {r.at("id"), r.at("name"), r.at("number"), r.at("distance"),
              std::string(r.at("fight") == "1" ? "yes" : ""), r.at("pieces"),
              r.at("wins") + "/" + r.at("tries"), Percent(r.at("slack")), r.at("clearance"),
              r.at("value"), r.at("step"), r.at("run_clearance"), Percent(r.at("run_slack")),
              r.at("wins_by_driver")})
            out << " " << cell << " |";
        out << "\n";
    }
    return out.str();
}

// Reads the table, builds the page and only then opens the output, so a table that is refused
// leaves an earlier report in place.
int RunDifficultyReport(int argc, char** argv) {
    std::string output;
    std::vector<std::string> words;
    CommandOptions options("driftgrid-course difficulty-report", kHelp);
    options.Value("-o", output);
    const int parsed = options.Parse(argc, argv, 2, &words);
    if (parsed != CommandOptions::kContinue) return parsed;
    if (words.empty()) return options.Fail("difficulty-report needs a table");
    if (words.size() > 1) return options.Fail("unexpected argument '" + words[1] + "'");
    std::string error;
    // A table of a few hundred courses is a few tens of kB.
    constexpr size_t kLimit = 16u << 20;
    auto text = words[0] == "-" ? ReadStandardInput(kLimit, error)
                                : ReadWholeFile(words[0], kLimit, error, "difficulty table");
    std::vector<Row> rows;
    // When reading failed the stream is empty, and the test of `text` below keeps ReadRows from
    // running and replacing the reader's message with "the table is empty".
    std::istringstream in(text ? *text : std::string());
    if (!text || !ReadRows(in, rows, error)) {
        // ReadRows knows line numbers but not where the table came from, so its messages get the
        // name in front; the reader's own message is printed as it is.
        std::cerr << "driftgrid-course: " << (text ? words[0] + ": " : "") << error << "\n";
        return kCourseUnreadable;
    }
    const std::string page = Report(std::move(rows));
    // No -o and "-o -" both mean standard output.
    const bool written = output.empty() || output == "-" ? WriteStandardOutput(page, error)
                                                         : WriteWholeFile(output, page, error);
    if (!written) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kCourseWriteFailed;
    }
    return kCourseOk;
}

// Adds the command during static initialization; its summary ends in a line break because Run
// joins the summaries without adding one.
const bool registered = RegisterCourseCommand(
    {"difficulty-report",
     "difficulty-report TABLE [-o FILE]\n"
     "        Sum up a difficulty table: rank correlation with the story, jumps, tight runs.\n",
     RunDifficultyReport});

}  // namespace
}  // namespace dg
