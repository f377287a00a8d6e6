#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "course/run_file.h"

namespace dg {

// The author's stored winning runs of the story courses ("runs/ID.run", or
// "runs/ID.K.run" for each band order K of a fight, in the campaign folder),
// and the author time of each course: the elapsed time of its best one.
// Read on first use and kept: the files ship with the game.
class AuthorRuns {
  public:
    // The runs of `id`, in the order of their band orders; none when the
    // course has none (or they cannot be read).
    static const std::vector<Run>& Of(const std::string& id);
    static std::optional<double> Time(const std::string& id);
    // The campaign folder the runs are read from (tests point it elsewhere);
    // forgets what was read.
    static void SetFolder(const std::string& folder);

  private:
    static std::map<std::string, std::vector<Run>>& Cache();
    static std::string& Folder();
};

}  // namespace dg
