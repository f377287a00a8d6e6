/*
 * Turns request bodies into structs: ParseObject accepts only a JSON object, then the Get helpers
 * copy one key each into a struct that already holds its defaults. A helper returns false only for
 * a present key of the wrong kind, so the readers chain them and stop at the first failure, whose
 * message stays in error. ParseInt32 stands apart and gives no message.
 */
#include "server/requests.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

namespace dg {
namespace {

using nlohmann::json;

// A parsed object body, or nothing with `error` set.
std::optional<json> ParseObject(std::string_view body, std::string& error) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    json value = json::parse(body.begin(), body.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        error = "The request is not a JSON object.";
        return std::nullopt;
    }
    return value;
}

// An absent key is a success that leaves `out` as it was. A null is present and no integer, so it
// fails, as does 1.0, which parses as a float.
bool GetInt(const json& object, const char* key, int32_t& out, std::string& error) {
    auto found = object.find(key);
    if (found == object.end()) return true;
    bool fits = false;
    if (found->is_number_integer()) {
        // Non-negative numbers parse as unsigned and negative ones as signed; each is compared in
        // its own width before narrowing. 2147483648 fails here, while -2147483648 passes below.
        if (found->is_number_unsigned()) {
            auto v = found->get<uint64_t>();
            fits = v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
            if (fits) out = static_cast<int32_t>(v);
        } else {
            auto v = found->get<int64_t>();
            fits = v >= std::numeric_limits<int32_t>::min() &&
                   v <= std::numeric_limits<int32_t>::max();
            if (fits) out = static_cast<int32_t>(v);
        }
    }
    if (!fits) error = std::string("\"") + key + "\" must be a 32-bit integer.";
    return fits;
}

bool GetBool(const json& object, const char* key, bool& out, std::string& error) {
    auto found = object.find(key);
    if (found == object.end()) return true;
    if (!found->is_boolean()) {
        error = std::string("\"") + key + "\" must be true or false.";
        return false;
    }
    out = found->get<bool>();
    return true;
}

bool GetString(const json& object, const char* key, std::string& out, std::string& error) {
    auto found = object.find(key);
    if (found == object.end()) return true;
    if (!found->is_string()) {
        error = std::string("\"") + key + "\" must be a string.";
        return false;
    }
    out = found->get<std::string>();
    return true;
}

}  // namespace

std::optional<UsernameRequest> ReadUsernameRequest(std::string_view body, std::string& error) {
    auto object = ParseObject(body, error);
    UsernameRequest out;
    // The test for a missing object must come first, since the later operands dereference it.
    if (!object || !GetInt(*object, "playerId", out.playerId, error) ||
        !GetString(*object, "username", out.username, error))
        return std::nullopt;
    return out;
}

std::optional<CourseUpload> ReadCourseUpload(std::string_view body, std::string& error) {
    auto object = ParseObject(body, error);
    // An upload without an id keeps -1, and a negative id is what Store::putCourse treats as a new
    // course.
    CourseUpload out;
    if (!object || !GetInt(*object, "id", out.id, error) ||
        !GetString(*object, "name", out.name, error) ||
        !GetString(*object, "data", out.data, error) ||
        !GetInt(*object, "ownerId", out.ownerId, error) ||
        !GetString(*object, "run", out.run, error))
        return std::nullopt;
    return out;
}

std::optional<RunRequest> ReadRunRequest(std::string_view body, std::string& error) {
    auto object = ParseObject(body, error);
    RunRequest out;
    if (!object || !GetInt(*object, "courseId", out.courseId, error) ||
        !GetInt(*object, "playerId", out.playerId, error) ||
        !GetBool(*object, "like", out.like, error) ||
        !GetBool(*object, "dislike", out.dislike, error) ||
        !GetBool(*object, "report", out.report, error) ||
        !GetBool(*object, "cleared", out.cleared, error) ||
        !GetString(*object, "run", out.run, error))
        return std::nullopt;
    return out;
}

std::optional<CourseIdRequest> ReadCourseIdRequest(std::string_view body, std::string& error) {
    auto object = ParseObject(body, error);
    CourseIdRequest out;
    if (!object || !GetInt(*object, "courseId", out.courseId, error)) return std::nullopt;
    return out;
}

std::optional<PlayerIdRequest> ReadPlayerIdRequest(std::string_view body, std::string& error) {
    auto object = ParseObject(body, error);
    PlayerIdRequest out;
    if (!object || !GetInt(*object, "playerId", out.playerId, error)) return std::nullopt;
    return out;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so ptr must have reached the end:
    // "12a" stops at the "a" and is refused, "+5" and " 5" fail at once, and 2147483648 sets ec as
    // out of range.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace dg
