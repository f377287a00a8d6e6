/*
 * Keeps one process-wide list of layer names in which a name's position is its index. Get searches
 * the list and appends what it does not find; Name reads it back.
 */
#include "platform/layers.h"

#include <vector>

#include "platform/log.h"

namespace dg {

namespace {
std::vector<std::string>& Names() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

int Layers::Get(const std::string& name) {
    auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    // Indices stop at 31 so that Mask can give each layer its own bit.
    if (names.size() >= 32) {
        Log::Error("too many physics layers: " + name);
        return -1;
    }
    names.push_back(name);
    return static_cast<int>(names.size() - 1);
}

const std::string& Layers::Name(int layer) {
    static const std::string none;
    auto& names = Names();
    return layer >= 0 && layer < static_cast<int>(names.size()) ? names[layer] : none;
}

}  // namespace dg
