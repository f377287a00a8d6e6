#pragma once
// The request bodies of the POST endpoints, read from JSON that anyone can
// send. Keys a model lacks are ignored and missing keys keep their defaults,
// as the game's own models read; a key of the wrong type, an integer out of
// range or text that is not JSON is an error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dg {

struct UsernameRequest {
    int32_t playerId = 0;
    std::string username;
};

struct CourseUpload {
    int32_t id = -1;
    std::string name;
    std::string data;
    int32_t ownerId = 0;
    std::string run;  // the author's winning run, when the client sends one
};

struct RunRequest {
    int32_t courseId = 0;
    int32_t playerId = 0;
    bool like = false, dislike = false, report = false, cleared = false;
    std::string run;  // the winning run for the leaderboard, when the client sends one
};

struct CourseIdRequest {
    int32_t courseId = 0;
};

struct PlayerIdRequest {
    int32_t playerId = 0;
};

// Each fills `error` with a message a player can read when it fails.
std::optional<UsernameRequest> ReadUsernameRequest(std::string_view body, std::string& error);
std::optional<CourseUpload> ReadCourseUpload(std::string_view body, std::string& error);
std::optional<RunRequest> ReadRunRequest(std::string_view body, std::string& error);
std::optional<CourseIdRequest> ReadCourseIdRequest(std::string_view body, std::string& error);
std::optional<PlayerIdRequest> ReadPlayerIdRequest(std::string_view body, std::string& error);

// A query value as a 32-bit integer: decimal digits with an optional minus.
std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace dg
