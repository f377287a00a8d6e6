#pragma once
#include <string>

namespace dg {

// A material by its shader asset name. Entries hold their own copy, so a
// renderer may change one entry's material properties without touching others.
struct MaterialRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const MaterialRef&) const = default;
};

}  // namespace dg
