/*
 * Keeps one run file per course and kind, and replaces it when a faster run comes in. PathOf()
 * checks the names and builds the path; Load() and Keep() both start from it and treat an empty
 * path as a refusal. Keep() reads the old run through Load() before it decides to write.
 */
#include "story/best_runs.h"

#include <filesystem>

#include "platform/checked_file.h"
#include "platform/paths.h"
#include "play/run_time.h"

namespace dg {

namespace {
// The kind and the id each become one path component, so separators and dots are refused, as are
// empty names and those over 128 characters.
bool SafeName(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_'))
            return false;
    return true;
}
}  // namespace

std::string BestRuns::PathOf(const std::string& kind, const std::string& id,
                             const std::string& folder) {
    if (!SafeName(kind) || !SafeName(id)) return "";
    return (folder.empty() ? Paths::DataDir() : folder) + "/best_runs/" + kind + "/" + id + ".run";
}

std::optional<Run> BestRuns::Load(const std::string& kind, const std::string& id,
                                  const std::string& folder) {
    const std::string path = PathOf(kind, id, folder);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::string error;
    return ReadRunFile(path, error);
}

bool BestRuns::Keep(const std::string& kind, const std::string& id, const Run& won,
                    std::string& error, const std::string& folder) {
    const std::string path = PathOf(kind, id, folder);
    if (path.empty()) {
        error = "no best run is kept for the course id \"" + id + "\"";
        return false;
    }
    // A tie keeps the old run. This return leaves `error` untouched, which tells "not faster" from
    // a failed write: kept 41.5 s against won 41.5 s or 42 s ends here, 41 s goes on.
    if (std::optional<Run> kept = Load(kind, id, folder);
        kept && kept->courseId == won.courseId && RunElapsed(*kept) <= RunElapsed(won))
        return false;
    std::error_code ec;
    // Folders that are already there are no error, so this runs before each write.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    const std::vector<uint8_t> bytes = EncodeRun(won);
    return WriteFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                               error);
}

}  // namespace dg
