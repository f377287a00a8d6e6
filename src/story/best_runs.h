#pragma once
#include <optional>
#include <string>

#include "course/run_file.h"

namespace dg {

// The player's best winning run of each course, one run file per course in
// the data folder: "best_runs/story/ID.run" and "best_runs/online/ID.run".
// Each file is replaced whole (a crash or a kill leaves the old file or the
// new one, never a part of either).
class BestRuns {
  public:
    static constexpr const char* STORY = "story";
    static constexpr const char* ONLINE = "online";

    // The file of course `id` of `kind` under `folder` (the data folder when
    // empty); empty when the id could name another path (only letters,
    // digits, '-' and '_' are taken).
    static std::string PathOf(const std::string& kind, const std::string& id,
                              const std::string& folder = {});
    // The kept run, or nothing when there is none or it cannot be read.
    static std::optional<Run> Load(const std::string& kind, const std::string& id,
                                   const std::string& folder = {});
    // Keeps `won` when no run is kept, the kept one is unreadable or for
    // another version of the course, or `won` took less time (RunElapsed).
    // True when it was written; a failed write says why in `error`.
    static bool Keep(const std::string& kind, const std::string& id, const Run& won,
                     std::string& error, const std::string& folder = {});
};

}  // namespace dg
