#pragma once
#include <optional>
#include <string>

namespace dg {

// What reading a stored stream gave: the value, or why there is none.
template <class T>
struct StreamResult {
    std::optional<T> value;
    // A well-formed stream whose root is some other kind of object.
    bool otherRoot = false;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
    static StreamResult Failure(std::string message, bool otherRoot = false) {
        StreamResult result;
        result.otherRoot = otherRoot;
        result.error = std::move(message);
        return result;
    }
};

}  // namespace dg
