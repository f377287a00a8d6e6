/*
 * Turns the server's messages into JSON text and back. ToJsonText goes through a model's to_json,
 * which lists the keys by hand, and FromJsonText through from_json, which takes each key with a
 * Read overload. Nested models and lists follow the same path, as nlohmann finds their functions
 * by type. Readers throw on a bad value, and FromJsonText turns that into false. A new field has
 * to be added to both the writer and the reader, or it is lost on the way.
 */
#include "online/models.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace dg {

using nlohmann::json;
// Written in declaration order, as the wire form says.
using nlohmann::ordered_json;

namespace {

// Missing keys keep the default; a key of the wrong type is an error.
void Read(const json& j, const char* key, int& out) {
    auto it = j.find(key);
    // An explicit null counts as a missing key, here and in the other overloads.
    if (it == j.end() || it->is_null()) return;
    // Refuses 3.5 and also 3.0, which nlohmann stores as a float; get would cut off the fraction
    // without an error.
    if (!it->is_number_integer()) throw std::invalid_argument(std::string(key) + " is no integer");
    // Read as 64 bits so that 3000000000 can be compared with the limits and refused. Taken
    // straight into an int it would come out as another number.
    auto v = it->get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX)
        throw std::invalid_argument(std::string(key) + " is out of range");
    out = static_cast<int>(v);
}
void Read(const json& j, const char* key, bool& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    // Throws for 1 or "true"; only a JSON true or false is accepted.
    out = it->get<bool>();
}
void Read(const json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    out = it->get<std::string>();
}
// Serves nested models and vectors, since int, bool and string match the plain overloads first.
// The value is replaced whole, so keys missing inside a nested object get that type's defaults.
template <class T>
void Read(const json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    out = it->get<T>();
}
void RequireObject(const json& j) {
    // find() on an array or a number just finds nothing, so without this check such input would
    // pass as a model full of defaults.
    if (!j.is_object()) throw std::invalid_argument("not an object");
}

}  // namespace

void to_json(ordered_json& j, const PlayerModel& m) {
    j = ordered_json{{"id", m.id}, {"deviceId", m.deviceId}, {"username", m.username}};
}
void from_json(const json& j, PlayerModel& m) {
    RequireObject(j);
    Read(j, "id", m.id);
    Read(j, "deviceId", m.deviceId);
    Read(j, "username", m.username);
}

void to_json(ordered_json& j, const PostUsernameModel& m) {
    j = ordered_json{{"playerId", m.playerId}, {"username", m.username}};
}
void from_json(const json& j, PostUsernameModel& m) {
    RequireObject(j);
    Read(j, "playerId", m.playerId);
    Read(j, "username", m.username);
}

void to_json(ordered_json& j, const ServerCourseModel& m) {
    j = ordered_json{{"id", m.id}, {"name", m.name}, {"data", m.data}, {"ownerId", m.ownerId}};
}
void from_json(const json& j, ServerCourseModel& m) {
    RequireObject(j);
    Read(j, "id", m.id);
    Read(j, "name", m.name);
    Read(j, "data", m.data);
    Read(j, "ownerId", m.ownerId);
}

// The course's keys and "run" sit side by side in one object, with no nested "course". The course
// must be written first because its to_json replaces all of `j`.
void to_json(ordered_json& j, const CourseUploadModel& m) {
    to_json(j, m.course);
    if (!m.run.empty()) j["run"] = m.run;
}
void from_json(const json& j, CourseUploadModel& m) {
    // Also makes the object check for this model.
    from_json(j, m.course);
    Read(j, "run", m.run);
}

// The two run models share one form.
template <class Run>
void RunToJson(ordered_json& j, const Run& m) {
    j = ordered_json{{"courseId", m.courseId}, {"playerId", m.playerId}, {"like", m.like},
                     {"dislike", m.dislike},   {"report", m.report},     {"cleared", m.cleared}};
}
template <class Run>
void RunFromJson(const json& j, Run& m) {
    RequireObject(j);
    Read(j, "courseId", m.courseId);
    Read(j, "playerId", m.playerId);
    Read(j, "like", m.like);
    Read(j, "dislike", m.dislike);
    Read(j, "report", m.report);
    Read(j, "cleared", m.cleared);
}
void to_json(ordered_json& j, const SubmitRunModel& m) {
    RunToJson(j, m);
}
void from_json(const json& j, SubmitRunModel& m) {
    RunFromJson(j, m);
}
void to_json(ordered_json& j, const CourseRunModel& m) {
    RunToJson(j, m);
}
void from_json(const json& j, CourseRunModel& m) {
    RunFromJson(j, m);
}

void to_json(ordered_json& j, const CourseSummaryModel& m) {
    j = ordered_json{{"course", m.course},
                     {"owner", m.owner},
                     {"run", m.run},
                     {"runCount", m.runCount},
                     {"likeCount", m.likeCount},
                     {"dislikeCount", m.dislikeCount},
                     {"reportCount", m.reportCount},
                     {"clearedCount", m.clearedCount}};
    // Left out when false; the reader's default restores it.
    if (m.verified) j["verified"] = true;
}
void from_json(const json& j, CourseSummaryModel& m) {
    RequireObject(j);
    Read(j, "course", m.course);
    Read(j, "owner", m.owner);
    Read(j, "run", m.run);
    Read(j, "runCount", m.runCount);
    Read(j, "likeCount", m.likeCount);
    Read(j, "dislikeCount", m.dislikeCount);
    Read(j, "reportCount", m.reportCount);
    Read(j, "clearedCount", m.clearedCount);
    Read(j, "verified", m.verified);
}

void to_json(ordered_json& j, const CourseListModel& m) {
    j = ordered_json{{"courses", m.courses}};
}
// One course with a bad value throws out of the whole read, so the list is refused and not
// shortened.
void from_json(const json& j, CourseListModel& m) {
    RequireObject(j);
    Read(j, "courses", m.courses);
}

void to_json(ordered_json& j, const QueryTypeList& m) {
    j = ordered_json{{"queryTypes", m.queryTypes}};
}
void from_json(const json& j, QueryTypeList& m) {
    RequireObject(j);
    Read(j, "queryTypes", m.queryTypes);
}

void to_json(ordered_json& j, const CourseRequestModel& m) {
    j = ordered_json{{"courseId", m.courseId}};
}
void from_json(const json& j, CourseRequestModel& m) {
    RequireObject(j);
    Read(j, "courseId", m.courseId);
}

void to_json(ordered_json& j, const DeletePlayerRequestModel& m) {
    j = ordered_json{{"playerId", m.playerId}};
}
void from_json(const json& j, DeletePlayerRequestModel& m) {
    RequireObject(j);
    Read(j, "playerId", m.playerId);
}

void to_json(ordered_json& j, const EmptyModel&) {
    // Makes the text "{}"; an unset value would be written as "null".
    j = json::object();
}
void from_json(const json& j, EmptyModel&) {
    RequireObject(j);
}

void from_json(const json& j, ServerErrorModel& m) {
    RequireObject(j);
    Read(j, "error", m.error);
    Read(j, "message", m.message);
}

template <class T>
std::string ToJsonText(const T& model) {
    // dump() throws when a string in the model is not valid UTF-8.
    return ordered_json(model).dump();
}

template <class T>
bool FromJsonText(const std::string& text, T& model) {
    // The last argument turns parse exceptions off; broken text comes back as a discarded value.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return false;
    try {
        // Read into a fresh object, so a failure halfway leaves `model` untouched and old values
        // cannot show through where keys are missing. For a PlayerModel, {} succeeds with
        // defaults, while {"id":"7"} throws and returns false.
        T read;
        from_json(j, read);
        model = std::move(read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The two templates are defined in this source file, so a model used elsewhere needs a line below
// or the program will not link. ServerErrorModel has no writer and gets only the reading half.
#define DG_MODEL_TEXT(T)                          \
    template std::string ToJsonText<T>(const T&); \
    template bool FromJsonText<T>(const std::string&, T&);
DG_MODEL_TEXT(PlayerModel)
DG_MODEL_TEXT(PostUsernameModel)
DG_MODEL_TEXT(ServerCourseModel)
DG_MODEL_TEXT(CourseUploadModel)
DG_MODEL_TEXT(SubmitRunModel)
DG_MODEL_TEXT(CourseRunModel)
DG_MODEL_TEXT(CourseSummaryModel)
DG_MODEL_TEXT(CourseListModel)
DG_MODEL_TEXT(QueryTypeList)
DG_MODEL_TEXT(CourseRequestModel)
DG_MODEL_TEXT(DeletePlayerRequestModel)
DG_MODEL_TEXT(EmptyModel)
#undef DG_MODEL_TEXT
template bool FromJsonText<ServerErrorModel>(const std::string&, ServerErrorModel&);

}  // namespace dg
