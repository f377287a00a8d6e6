#pragma once
#include <string>
#include <vector>

namespace dg {

// The layout of a story map: lines of three-character cells, the first line
// at the top, "---" for an empty cell.
struct StoryMap {
    static constexpr const char* EMPTY = "---";

    std::vector<std::vector<std::string>> gridDefinition;
    std::string startId;
    std::string finalId;
    std::vector<std::string> initialPath;

    // The game's map: 118 courses on 10 columns by 18 lines.
    static const StoryMap& Story();
};

}  // namespace dg
