// driftgrid-course campaign: the whole story campaign from its seed.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <sstream>

#include "autopilot/prover.h"
#include "autopilot/run_margins.h"
#include "content/campaign.h"
#include "content/course_generator.h"
#include "content/course_pack.h"
#include "course/course_limits.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "course_command.h"
#include "driving/standalone_content.h"
#include "platform/checked_file.h"
#include "platform/command_options.h"
#include "platform/log.h"
#include "play/run_player.h"
#include "story/courses.h"
#include "story/story_map.h"

namespace dg {

namespace {

// Plans the story campaign's entries from a seed, gives each one a course with runs that win on
// it, and writes streams, runs and a table into one folder. RunCampaign carries over the accepted
// attempts of an earlier table, then takes each entry along one of three paths: a hand-edited
// course is read back, a course whose stored runs still win is kept, and otherwise Make tries
// attempts in turn. ProveWithLimit serves both the edited path and Make. The results gather in the
// entries, which become the table at the very end.
constexpr const char* kCampaignHelp =
    R"(usage: driftgrid-course campaign DIR [--seed S] [--retry ID,...] [--budget SECONDS]
                                [--attempts N] [--min-clearance CELLS] [--no-prove]

Makes the story campaign in DIR: the table "courses.tsv" (one line per story course and per
final section: map number, name, fight, region, distance from the start, tier, seed and
attempt, background, measured difficulty, quality, time limit, stream file, stored runs),
every course's packed stream under DIR/courses/ and its winning runs under DIR/runs/.

Each course is proved by the autopilot (a fight course for band orders 1 to 5), first
without a time limit; its limit then follows from the winning run's time, and the course is
proved again with it. An attempt that cannot be proved within --budget seconds (default 10, three times that for a fight)
gives way to the seed's next attempt, up to --attempts (default 12). --no-prove skips the
proof and stores no runs (for drafts only). --min-clearance keeps every stored run's grounded
wheels at least CELLS from the nearest edge, wall or hazard (0 to 10): the proof counts no run
that comes closer, and stored runs that do are not kept.

The same seed (default 1224) gives the same courses. A table already in DIR keeps the
accepted attempt of each course, and a course whose stored runs still win keeps them without
a new search. A course marked edited in that table (touched up by hand in the editor) is
never made again: it is kept as DIR holds it and proved again only when its runs no longer
win. --retry moves the listed ids (such as 142,final-2) on to their next attempt.
)";

// Used when --seed is left out. Another seed matches no old row that was not hand-edited, so those
// courses start without their earlier attempts and runs.
constexpr uint32_t kCampaignSeed = 1224;

// Empty items are dropped, so "142,,final-2," gives two ids and an empty text gives none. Spaces
// are kept as part of an id.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// Fight courses are proved for this many band orders (seeds 1 to N).
constexpr int kFightSeeds = 5;

// What Make or KeepsItsRuns hands back to RunCampaign for one entry. The runs belong to exactly
// this course with its time limit, and stay empty when nothing was proved.
struct Accepted {
    int attempt = 0;
    GeneratedCourse made;
    std::vector<std::pair<uint32_t, Run>> runs;  // by seed
};

// Sums in double, so that thousands of short float frames do not pile up rounding error in the
// time the limit is worked out from.
double RunSeconds(const Run& run) {
    double t = 0;
    for (float d : run.frameDeltas) t += d;
    return t;
}

// What every run the campaign stores must keep.
struct RunBars {
    // Empty means no clearance is asked for. The same bar goes into a new search and into the
    // check of stored runs, so raising it between two calls makes closer runs fail and starts a
    // new search.
    std::optional<float> minClearance;
};

// True only for the verdict FOUND; any other outcome counts as not proved. A fight gets three
// times the budget, so the default 10 becomes 30. The report is filled in either way, and callers
// read its runs only after a true.
bool Proved(const CourseModel& course, bool fight, long long budget, const RunBars& bars,
            ProveReport& report) {
    ProveOptions options;
    options.minClearance = bars.minClearance;
    options.seeds = fight ? kFightSeeds : 1;
    // Five band orders take longer than one road.
    options.budget = static_cast<double>(fight ? 3 * budget : budget);
    report = Prove(course, options);
    return report.verdict == ProveReport::FOUND;
}

// Proves the course first without a time limit, then with the limit its
// winning run's time gives, and again with it, since a run belongs to the exact
// course it was made on. Sets the course's limit and the runs on success.
bool ProveWithLimit(const CampaignEntry& e, CourseModel& course, long long budget,
                    const RunBars& bars, std::vector<std::pair<uint32_t, Run>>& runs,
                    const std::string& what) {
    // The first proof works on a copy, so the caller's course keeps its own limit until a winning
    // time is known.
    CourseModel open = course;
    open.duration = CourseModel::MAX_DURATION;
    ProveReport report;
    if (!Proved(open, e.fight, budget, bars, report)) {
        std::cout << e.id << ": " << what << " not proved" << std::endl;
        return false;
    }
    // With several seeds the slowest win counts: runs of 41 and 44.5 seconds give 44.5, so the
    // limit is based on the band order that takes longest.
    double slowest = 0;
    for (const SeedProof& p : report.seeds) slowest = std::max(slowest, RunSeconds(p.run));
    course.duration = DurationFor(static_cast<float>(slowest), e.tier, e.fight);
    // When the derived limit is MAX_DURATION itself, the first proof was already made on this
    // exact course and its report stands. Otherwise the second proof replaces the report and has a
    // full budget of its own, so one attempt can take twice the budget. If it fails, the course
    // already carries the new limit, and the callers give that course up.
    if (course.duration != open.duration && !Proved(course, e.fight, budget, bars, report)) {
        std::cout << e.id << ": " << what << " not proved with its time limit" << std::endl;
        return false;
    }
    // The report now belongs to the course with its final limit, so only here may the runs be
    // taken from it.
    runs.clear();
    for (const SeedProof& p : report.seeds) runs.emplace_back(p.seed, p.run);
    std::cout << e.id << ": " << what << " proved, " << runs.size() << " run"
              << (runs.size() == 1 ? "" : "s") << ", limit " << course.duration << " s"
              << std::endl;
    return true;
}

// Generates the entry's course from its attempt on, until one is proved.
bool Make(const CampaignEntry& e, bool prove, long long budget, long long attempts,
          const RunBars& bars, Accepted& out) {
    // Counts from the entry's own attempt, not from 0: attempt 3 with 12 attempts allowed tries 3
    // to 14.
    for (int attempt = e.attempt; attempt < e.attempt + attempts; ++attempt) {
        GeneratorSettings settings{e.seed, e.tier, e.fight, attempt};
        GeneratedCourse made = GenerateCourse(settings, *Entities::entities);
        // A layout that breaks the course rules uses up its attempt without a message and without
        // spending any proof time.
        if (!CheckCourse(made.course, *Entities::entities).empty()) continue;
        out.attempt = attempt;
        out.runs.clear();
        // Without proving, the first valid layout is accepted and keeps the generator's time
        // limit. With it, the proof sets the limit inside made.course, which is why made is moved
        // out only afterwards.
        if (prove && !ProveWithLimit(e, made.course, budget, bars, out.runs,
                                     "attempt " + std::to_string(attempt)))
            continue;
        out.made = std::move(made);
        return true;
    }
    return false;
}

// A hand-edited course as DIR holds it; nothing when it is not there or does
// not read back as a valid course.
std::optional<CourseModel> ReadEdited(const CampaignEntry& e, const std::string& dir,
                                      std::string& error) {
    // Undoes WritePacked step by step: read the file (at most 4 MiB), unpack it to at most
    // MAX_STREAM_BYTES, decode the stream, then check the course. Each failure leaves its reason
    // in error for the caller to print.
    auto packed = ReadWholeFile(dir + "/" + e.file, 4u << 20, error, "course");
    if (!packed) return std::nullopt;
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(packed->data()),
                                   packed->size());
    auto stream = UnpackCourseBytes(bytes, CourseLimits::MAX_STREAM_BYTES, error);
    if (!stream) return std::nullopt;
    auto read = ReadCourseStream(*stream);
    if (!read.value) {
        error = e.file + " does not decode";
        return std::nullopt;
    }
    // CheckCourse answers with an empty text for a valid course, so this also clears any message
    // left in error by an earlier call.
    error = CheckCourse(*read.value, *Entities::entities);
    if (!error.empty()) return std::nullopt;
    return *read.value;
}

// Whether the entry's stored runs all still win on `course`, within the bars.
bool StoredRunsWin(const CampaignEntry& e, const std::string& dir, const CourseModel& course,
                   const RunBars& bars, std::vector<std::pair<uint32_t, Run>>& runs) {
    // Run files are looked up by seed, 1 to 5 for a fight and 1 alone otherwise. One missing,
    // unreadable, losing or too close run fails the whole set, since a course is stored with a win
    // for each of its seeds. After a false, runs may hold the first few.
    runs.clear();
    int wanted = e.fight ? kFightSeeds : 1;
    for (int k = 1; k <= wanted; ++k) {
        std::string error;
        auto run = ReadRunFile(dir + "/" + CampaignRunFile(e, static_cast<uint32_t>(k)), error);
        if (!run || !PlayRun(course, *run).won) return false;
        if (bars.minClearance && MeasureRunMargins(course, *run).minClearance < *bars.minClearance)
            return false;
        runs.emplace_back(static_cast<uint32_t>(k), *run);
    }
    return true;
}

// A course made before with the same seed and attempt keeps its time limit and
// its runs while they still win on it.
bool KeepsItsRuns(const CampaignEntry& e, const std::string& dir, const RunBars& bars,
                  Accepted& out) {
    // Fills in out before it knows the answer. After a false, Make clears the runs and replaces
    // the course, so nothing of this try remains.
    out.attempt = e.attempt;
    out.made = GenerateCourse({e.seed, e.tier, e.fight, e.attempt}, *Entities::entities);
    // The limit comes from the table, because the stored runs were made on the course with that
    // limit and not with the one the generator sets.
    out.made.course.duration = e.duration;
    return StoredRunsWin(e, dir, out.made.course, bars, out.runs);
}

// The course's packed stream into the entry's file; false, said on stderr, when
// it cannot be packed or written.
bool WritePacked(const std::string& dir, const CampaignEntry& e, const CourseModel& course) {
    // An empty result from PackCourseBytes means the course could not be packed. It is tested
    // first, so no empty file is written in that case.
    std::string error;
    std::vector<uint8_t> packed = PackCourseBytes(WriteCourseStream(course));
    std::string bytes(packed.begin(), packed.end());
    if (packed.empty() || !WriteWholeFile(dir + "/" + e.file, bytes, error)) {
        std::cerr << "driftgrid-course: " << (packed.empty() ? "cannot pack " + e.id : error)
                  << "\n";
        return false;
    }
    return true;
}

// Checks all arguments before it writes anything. Any course that cannot be made, proved or
// written ends the whole command with an exit code, and the entries after it are not reached.
int RunCampaign(int argc, char** argv) {
    std::string seedText, retry, budgetText, attemptsText, clearanceText;
    bool noProve = false;
    std::vector<std::string> words;
    CommandOptions options("driftgrid-course campaign", kCampaignHelp);
    options.Value("--seed", seedText).Value("--retry", retry).Value("--budget", budgetText);
    options.Value("--attempts", attemptsText).Flag("--no-prove", noProve);
    options.Value("--min-clearance", clearanceText);
    int code = options.Parse(argc, argv, 2, &words);
    if (code != CommandOptions::kContinue) return code;
    if (words.size() != 1) return options.Fail("campaign needs one output folder");
    long long seed = kCampaignSeed;
    // An option left out leaves its text empty, and the default set above stands. The upper bound
    // is the largest uint32_t, so the later cast loses nothing.
    if (!seedText.empty() && !ParseWholeNumber(seedText, 0, 4294967295LL, seed))
        return options.Fail("--seed takes a number from 0 to 4294967295");
    long long budget = 10, attempts = 12;
    if (!budgetText.empty() && !ParseWholeNumber(budgetText, 1, 3600, budget))
        return options.Fail("--budget takes whole seconds from 1 to 3600");
    if (!attemptsText.empty() && !ParseWholeNumber(attemptsText, 1, 1000, attempts))
        return options.Fail("--attempts takes a number from 1 to 1000");
    RunBars bars;
    if (!clearanceText.empty()) {
        double cells = 0;
        if (!ParseDecimal(clearanceText, 0, 10, cells))
            return options.Fail("--min-clearance takes cells from 0 to 10");
        bars.minClearance = static_cast<float>(cells);
    }
    const bool prove = !noProve;
    const std::string dir = words[0];

    const StoryMap& story = StoryMap::Story();
    CampaignMap map{story.gridDefinition, story.startId, story.finalId, story.initialPath};
    std::vector<CampaignEntry> entries = PlanCampaign(map, static_cast<uint32_t>(seed));
    std::vector<std::string> retries = SplitCommas(retry);
    // A mistyped id stops the command here, before hours of proving could go by without the wanted
    // course being retried.
    for (const std::string& id : retries) {
        bool known = false;
        for (const CampaignEntry& e : entries) known |= e.id == id;
        if (!known)
            return options.Fail("--retry names '" + id + "', which is no course of the campaign");
    }

    // Accepted attempts survive a rerun with the same seed.
    std::string error;
    std::vector<CampaignEntry> old;
    // A folder without a table is the normal first call, so a failed read is passed over silently.
    // Only a table that is there but does not parse gets a message.
    if (auto text = ReadWholeFile(dir + "/" + kCampaignTable, 1u << 20, error)) {
        if (auto rows = ReadCampaignTable(*text, error)) {
            old = std::move(*rows);
            for (CampaignEntry& e : entries)
                for (const CampaignEntry& o : old)
                    if (o.id == e.id && o.seed == e.seed) e.attempt = o.attempt;
        } else {
            std::cerr << "driftgrid-course: " << dir << "/" << kCampaignTable << ": " << error
                      << "; starting from attempt 0\n";
        }
    }
    // Must follow the carry-over above, so that it steps past the accepted attempt: a course
    // accepted at 5 goes on to 6. An id listed twice moves two attempts.
    for (CampaignEntry& e : entries)
        for (const std::string& id : retries)
            if (e.id == id) ++e.attempt;

    std::error_code ec;
    std::filesystem::create_directories(dir + "/courses", ec);
    if (ec) {
        std::cerr << "driftgrid-course: cannot make " << dir << "/courses: " << ec.message()
                  << "\n";
        return kCourseWriteFailed;
    }
    std::filesystem::create_directories(dir + "/runs", ec);
    driving::EnsureStandaloneContent();
    Log::SetQuiet(true);
    for (CampaignEntry& e : entries) {
        // The old row counts only when the attempt matches too. After --retry it no longer does,
        // so the course is made anew even if its stored runs would still win.
        const CampaignEntry* before = nullptr;
        for (const CampaignEntry& o : old)
            if (o.id == e.id && o.seed == e.seed && o.attempt == e.attempt) before = &o;
        Accepted accepted;
        // Matched by id alone: a hand-edited course is kept under another --seed as well.
        const CampaignEntry* edited = nullptr;
        for (const CampaignEntry& o : old)
            if (o.id == e.id && o.edited) edited = &o;
        if (edited) {
            // Authored by hand: never made again, only proved again when its
            // runs no longer win on it.
            auto course = ReadEdited(*edited, dir, error);
            if (!course) {
                std::cerr << "driftgrid-course: hand-edited course " << e.id << ": " << error
                          << "\n";
                return kCourseInvalid;
            }
            // Takes over the edited row's seed and attempt, which also undoes whatever --seed or
            // --retry set for this entry.
            e.seed = edited->seed;
            e.attempt = edited->attempt;
            e.edited = true;
            e.difficulty = edited->difficulty;
            e.quality = edited->quality;
            std::vector<std::pair<uint32_t, Run>> runs;
            // Remembered because ProveWithLimit may change the limit, and the stream is packed
            // again only in that case.
            const int limit = course->duration;
            // The search starts only when a stored run fails. With --no-prove neither step runs,
            // and runs stays empty.
            if (prove && !StoredRunsWin(*edited, dir, *course, bars, runs) &&
                !ProveWithLimit(e, *course, budget, bars, runs, "hand edit")) {
                std::cerr << "driftgrid-course: hand-edited course " << e.id
                          << " could not be proved\n";
                return kCourseInvalid;
            }
            // A new proof may give a new time limit, which the stream carries;
            // the painted cells stay as they are.
            if (course->duration != limit && !WritePacked(dir, e, *course))
                return kCourseWriteFailed;
            if (prove) std::cout << e.id << ": hand edit kept\n";
            e.duration = course->duration;
            e.runs = static_cast<int>(runs.size());
            for (const auto& [seed, run] : runs)
                if (!WriteRunFile(dir + "/" + CampaignRunFile(e, seed), run, error)) {
                    std::cerr << "driftgrid-course: " << error << "\n";
                    return kCourseWriteFailed;
                }
            continue;
        }
        // Keeping is tried first, since replaying a few runs is far cheaper than a search. With
        // --no-prove the course goes straight to Make.
        if (prove && before && KeepsItsRuns(*before, dir, bars, accepted)) {
            std::cout << e.id << ": kept, its " << accepted.runs.size() << " runs still win\n";
        } else if (!Make(e, prove, budget, attempts, bars, accepted)) {
            std::cerr << "driftgrid-course: course " << e.id << ": no attempt from " << e.attempt
                      << " to " << e.attempt + attempts - 1 << " could be proved\n";
            return kCourseInvalid;
        }
        // May be later than the attempt the search began with. The table stores it, so the next
        // call with this seed starts from the accepted one.
        e.attempt = accepted.attempt;
        e.difficulty = static_cast<int>(accepted.made.measure.difficulty + 0.5f);
        // One star more for each 1.5 cells of clearance, rounded and held to 1 to 5: 0 cells give
        // 1, 3 cells give 3.5 and so 3, and 10 cells stop at 5.
        e.quality =
            std::clamp(static_cast<int>(1.5f + accepted.made.measure.minClearance / 1.5f), 1, 5);
        e.duration = accepted.made.course.duration;
        e.runs = static_cast<int>(accepted.runs.size());
        if (!WritePacked(dir, e, accepted.made.course)) return kCourseWriteFailed;
        for (const auto& [seed, run] : accepted.runs)
            if (!WriteRunFile(dir + "/" + CampaignRunFile(e, seed), run, error)) {
                std::cerr << "driftgrid-course: " << error << "\n";
                return kCourseWriteFailed;
            }
    }
    // The numbers the story map shows on its tiles follow from which tiles are fights.
    std::vector<CourseAsset> assets;
    // Final sections are left out, so they get no tile number below and do not affect the
    // numbering of the others.
    for (const CampaignEntry& e : entries) {
        if (e.final) continue;
        CourseAsset asset;
        asset.id = e.id;
        asset.isFight = e.fight;
        assets.push_back(std::move(asset));
    }
    Courses courses(std::move(assets));
    courses.Initialize(story);
    for (CampaignEntry& e : entries)
        if (const CourseTile* tile = courses.Get(e.id)) e.number = tile->courseNumber;
    // Written last, when every entry has its final attempt, limit, run count and number. A return
    // before this point leaves the table in DIR as it was.
    if (!WriteWholeFile(dir + "/" + kCampaignTable, WriteCampaignTable(entries), error)) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kCourseWriteFailed;
    }
    std::cout << "campaign: " << entries.size() << " courses and final sections in " << dir << "\n";
    return kCourseOk;
}

// The initializer does the work: it adds the command while the program's static objects are set
// up. The variable itself only gives the call a place to stand.
const bool registered = RegisterCourseCommand(
    {"campaign",
     "campaign DIR [--seed S] [--retry ID,...] [--budget SECONDS] [--attempts N]\n"
     "        [--min-clearance CELLS] [--no-prove]\n"
     "        Make the story campaign, every course proved: the courses, their runs, the table.\n",
     RunCampaign});

}  // namespace
}  // namespace dg
