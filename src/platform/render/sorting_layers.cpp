/*
 * Maps layer names to the numbers that draw commands sort by, in a table that starts as a copy of
 * the built-in layers and grows when Id meets a new name.
 */
#include "platform/render/sorting_layers.h"

#include <utility>
#include <vector>

#include "platform/log.h"

namespace dg {

namespace {
using LayerTable = std::vector<std::pair<std::string, int>>;
const LayerTable& Known() {
    static const LayerTable known = {
        {"Background", -100}, {"Default", 0},       {"Terrain", 10},    {"OverTerrain", 20},
        {"Particle", 30},     {"OverParticle", 40}, {"Foreground", 50}, {"UI", 100},
    };
    return known;
}
LayerTable& Table() {
    // A copy, so that Known stays unchanged for Reset.
    static LayerTable table = Known();
    return table;
}
}  // namespace

void SortingLayers::Reset() {
    Table() = Known();
}

int SortingLayers::Id(const std::string& name) {
    auto& table = Table();
    int highest = 0;
    for (auto& [n, id] : table) {
        if (n == name) return id;
        if (id > highest) highest = id;
    }
    Log::Warning("unknown sorting layer \"" + name + "\"; adding it above the others");
    // With the built-in layers alone, the first unknown name gets 110 and the next 120.
    table.emplace_back(name, highest + 10);
    return highest + 10;
}

std::string SortingLayers::Name(int id) {
    for (auto& [n, value] : Table())
        if (value == id) return n;
    return {};
}

}  // namespace dg
