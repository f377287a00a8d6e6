/*
 * Builds the story's map from a text table, one row of cell ids per line, and adds the start, the
 * final course and the path between them. Story() is the one way in and shares a single constant
 * map.
 */
#include "story/story_map.h"

#include <sstream>

namespace dg {

namespace {

// Ids stay text throughout, so the leading zeros are part of them: "014" is not "14".
constexpr const char* kLines[] = {
    "--- --- --- 014 130 133 028 --- --- ---", "--- --- 119 071 054 139 032 127 016 ---",
    "--- 085 147 --- 150 103 033 --- 068 ---", "--- 093 002 001 --- --- --- --- 084 089",
    "050 017 --- 134 135 096 024 112 079 005", "107 060 --- 076 026 128 --- 117 046 057",
    "036 100 --- --- --- 152 --- --- 056 ---", "041 072 115 --- 155 051 --- 052 129 114",
    "053 124 067 106 102 048 020 123 --- 047", "023 044 --- --- 146 149 --- 136 109 151",
    "061 074 --- --- 098 145 --- 015 058 030", "062 120 055 --- 143 141 --- 126 025 099",
    "075 045 148 --- --- 097 --- 137 080 092", "--- 031 091 --- --- 142 --- 070 063 008",
    "--- 083 --- --- --- --- --- 077 086 095", "--- 111 073 078 006 125 003 059 088 ---",
    "--- 121 018 104 090 069 094 066 138 ---", "--- --- --- 065 132 029 --- --- --- ---",
};

StoryMap BuildStory() {
    StoryMap map;
    for (const char* line : kLines) {
        std::istringstream cells(line);
        // Reading by words skips any run of spaces, so an empty cell must be written as "---" or
        // the rest of its row would shift left.
        std::vector<std::string> row;
        for (std::string cell; cells >> cell;) row.push_back(cell);
        map.gridDefinition.push_back(std::move(row));
    }
    map.startId = "142";
    map.finalId = "155";
    // Begins at startId and ends at finalId; change them together.
    map.initialPath = {"142", "097", "141", "143", "145", "098", "149", "146", "102", "155"};
    return map;
}

}  // namespace

const StoryMap& StoryMap::Story() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const StoryMap story = BuildStory();
    return story;
}

}  // namespace dg
