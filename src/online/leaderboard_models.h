#pragma once
// The wire models of the course server's leaderboards; read like the other
// models (unknown keys ignored, missing ones at their defaults).
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "online/models.h"

#include "online/models.h"

namespace dg {

// POST courses/run when the player leaves a course they cleared: the run
// flags plus the winning run (base64 of a run file) for the server to check.
struct SubmitClearModel : SubmitRunModel {
    std::string run;
};

struct LeaderboardEntryModel {
    int rank = 0;
    int playerId = 0;
    std::string username;
    int timeMs = 0;
    int timeLeftMs = -1;  // -1: the course has no time limit
};

// What the server made of a clear's run: {"leaderboard": {...}} in the answer.
struct RunVerdictModel {
    bool accepted = false;
    std::string error;
    std::string message;
    bool best = false;  // the run set the player's best time
    int timeMs = 0;
    std::optional<LeaderboardEntryModel> entry;
};

struct SubmitClearAnswerModel {
    std::optional<RunVerdictModel> leaderboard;  // none from a server without boards
};

// GET course/leaderboard: the top times and the asker's own.
struct LeaderboardModel {
    int courseId = 0;
    std::vector<LeaderboardEntryModel> entries;
    std::optional<LeaderboardEntryModel> own;
};

// GET course/run: one entry with its run, to race as a ghost.
struct LeaderboardRunModel {
    int courseId = 0;
    LeaderboardEntryModel entry;
    std::string run;
};

void to_json(nlohmann::ordered_json& j, const SubmitClearModel& m);
void from_json(const nlohmann::json& j, LeaderboardEntryModel& m);
void from_json(const nlohmann::json& j, RunVerdictModel& m);
void from_json(const nlohmann::json& j, SubmitClearAnswerModel& m);
void from_json(const nlohmann::json& j, LeaderboardModel& m);
void from_json(const nlohmann::json& j, LeaderboardRunModel& m);

template <>
std::string ToJsonText(const SubmitClearModel& model);
template <>
bool FromJsonText(const std::string& text, SubmitClearAnswerModel& model);
template <>
bool FromJsonText(const std::string& text, LeaderboardModel& model);
template <>
bool FromJsonText(const std::string& text, LeaderboardRunModel& model);

}  // namespace dg
