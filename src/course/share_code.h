#pragma once
#include <optional>
#include <string>

namespace dg {

// A course's server id as a short code a player can read out and type:
// Crockford base-32 digits (no I, L, O or U) and one check digit, so that
// a mistyped code is refused rather than opening another course.
struct ShareCode {
    static std::string Encode(int courseId);
    // The id of a typed code; case, spaces and dashes do not matter, and
    // O, I and L read as 0, 1 and 1. Nothing for a code that is not one.
    static std::optional<int> Decode(const std::string& code);
};

}  // namespace dg
