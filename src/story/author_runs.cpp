/*
 * Looks up the recorded runs of a course on disk the first time its id is asked for and answers
 * later requests from a map that lives as long as the process. Time() goes through the same lookup
 * and picks the shortest run.
 */
#include "story/author_runs.h"

#include <filesystem>

#include "play/run_time.h"
#include "story/courses.h"

namespace dg {

namespace {
// Fights store one run per band order, numbered from 1.
constexpr int MAX_BAND_ORDERS = 16;

std::optional<Run> ReadIfThere(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::string error;
    return ReadRunFile(path, error);
}
}  // namespace

std::map<std::string, std::vector<Run>>& AuthorRuns::Cache() {
    static std::map<std::string, std::vector<Run>> cache;
    return cache;
}

std::string& AuthorRuns::Folder() {
    static std::string folder;
    return folder;
}

void AuthorRuns::SetFolder(const std::string& folder) {
    Folder() = folder;
    Cache().clear();
}

const std::vector<Run>& AuthorRuns::Of(const std::string& id) {
    auto& cache = Cache();
    if (auto it = cache.find(id); it != cache.end()) return it->second;
    // Made before any check or read, so an id without runs is remembered as an empty list and not
    // looked up again. Adding other ids leaves this reference valid; SetFolder() ends it.
    std::vector<Run>& runs = cache[id];
    // Ids come from the shipped table; anything that could leave the folder is none.
    if (id.empty() || id.find_first_of("/\\.") != std::string::npos) return runs;
    const std::string folder = (Folder().empty() ? Courses::CampaignFolder() : Folder()) + "/runs/";
    if (std::optional<Run> run = ReadIfThere(folder + id + ".run")) {
        runs.push_back(std::move(*run));
        return runs;
    }
    for (int k = 1; k <= MAX_BAND_ORDERS; ++k) {
        std::optional<Run> run = ReadIfThere(folder + id + "." + std::to_string(k) + ".run");
        // The first gap ends the list: with files 1, 2 and 4, runs 1 and 2 are kept.
        if (!run) break;
        runs.push_back(std::move(*run));
    }
    return runs;
}

std::optional<double> AuthorRuns::Time(const std::string& id) {
    std::optional<double> best;
    for (const Run& run : Of(id)) {
        const double t = RunElapsed(run);
        if (!best || t < *best) best = t;
    }
    return best;
}

}  // namespace dg
