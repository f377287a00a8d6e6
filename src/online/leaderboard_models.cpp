/*
 * Turns the leaderboard models into JSON text and back. The FromJsonText specialisations go
 * through ReadText, which calls the matching from_json, and that fills its fields one by one with
 * Read.
 */
#include "online/leaderboard_models.h"

#include <nlohmann/json.hpp>

namespace dg {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

template <class T>
void Read(const json& j, const char* key, T& out) {
    // A missing or null key leaves the field's default, while a value of the wrong type throws and
    // is caught in ReadText.
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    out = it->get<T>();
}
// Not JSON, not an object or a value of the wrong type: false.
template <class T>
bool ReadText(const std::string& text, T& model) {
    // With exceptions off, bad text gives a discarded value, which is not an object.
    json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    try {
        // Filled apart from `model`, so a failure halfway leaves the caller's model untouched.
        T read;
        from_json(j, read);
        model = std::move(read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Chosen over the general Read for optional fields: a missing or null key leaves them empty in a
// fresh model.
template <class T>
void Read(const json& j, const char* key, std::optional<T>& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    out = it->get<T>();
}

}  // namespace

void to_json(ordered_json& j, const SubmitClearModel& m) {
    to_json(j, static_cast<const SubmitRunModel&>(m));
    j["run"] = m.run;
}

void from_json(const json& j, LeaderboardEntryModel& m) {
    Read(j, "rank", m.rank);
    Read(j, "playerId", m.playerId);
    Read(j, "username", m.username);
    Read(j, "timeMs", m.timeMs);
    Read(j, "timeLeftMs", m.timeLeftMs);
}

void from_json(const json& j, RunVerdictModel& m) {
    Read(j, "accepted", m.accepted);
    Read(j, "error", m.error);
    Read(j, "message", m.message);
    Read(j, "best", m.best);
    Read(j, "timeMs", m.timeMs);
    Read(j, "entry", m.entry);
}

void from_json(const json& j, SubmitClearAnswerModel& m) {
    Read(j, "leaderboard", m.leaderboard);
}

void from_json(const json& j, LeaderboardModel& m) {
    Read(j, "courseId", m.courseId);
    Read(j, "entries", m.entries);
    Read(j, "own", m.own);
}

void from_json(const json& j, LeaderboardRunModel& m) {
    Read(j, "courseId", m.courseId);
    // The entry's keys sit beside courseId and run in the same object, not in a nested one.
    from_json(j, m.entry);
    Read(j, "run", m.run);
}

template <>
std::string ToJsonText(const SubmitClearModel& model) {
    return ordered_json(model).dump();
}
template <>
bool FromJsonText(const std::string& text, SubmitClearAnswerModel& model) {
    return ReadText(text, model);
}
template <>
bool FromJsonText(const std::string& text, LeaderboardModel& model) {
    return ReadText(text, model);
}
template <>
bool FromJsonText(const std::string& text, LeaderboardRunModel& model) {
    return ReadText(text, model);
}

}  // namespace dg
