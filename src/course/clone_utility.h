#pragma once
#include <optional>

namespace dg {

// Deep copies. Courses, layers and grids own their storage by value, so a
// structural copy is exactly what a write-then-read round trip would give,
// cached layer sizes included, and shares nothing with the source.
struct CloneUtility {
    template <class T>
    static T DeepClone(const T& source) {
        return T(source);
    }
    template <class T>
    static std::optional<T> DeepClone(const std::optional<T>& source) {
        return source;
    }
};

}  // namespace dg
