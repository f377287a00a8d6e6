#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "course/server_course_model.h"
#include "editor/rating_model.h"

namespace dg {

// The wire models of the course server. The JSON form of each is one object
// keyed by its field names in this order; reading ignores unknown keys and
// leaves missing ones at their defaults.

struct PlayerModel {
    int id = 0;
    std::string deviceId;
    std::string username;
};

struct PostUsernameModel {
    int playerId = 0;
    std::string username;
};

// POST courses: the course, plus the author's winning run (base64 of a run
// file; empty for none) that the server replays to mark the course verified.
struct CourseUploadModel {
    ServerCourseModel course;
    std::string run;
};

struct SubmitRunModel {
    int courseId = 0;
    int playerId = 0;
    bool like = false;
    bool dislike = false;
    bool report = false;
    bool cleared = false;
};

struct CourseRunModel {
    int courseId = 0;
    int playerId = 0;
    bool like = false;
    bool dislike = false;
    bool report = false;
    bool cleared = false;
};

struct CourseSummaryModel {
    ServerCourseModel course;
    PlayerModel owner;
    CourseRunModel run;
    int runCount = 0;
    int likeCount = 0;
    int dislikeCount = 0;
    int reportCount = 0;
    int clearedCount = 0;
    // Beyond the base form: the author's winning run replayed on the server.
    bool verified = false;

    RatingModel GetRating() const { return {run.like, run.dislike, run.report}; }
};

struct CourseListModel {
    std::vector<CourseSummaryModel> courses;
};

struct QueryTypeList {
    std::vector<std::string> queryTypes;
};

struct CourseRequestModel {
    int courseId = 0;
};

struct DeletePlayerRequestModel {
    int playerId = 0;
};

struct EmptyModel {};

// A refusal's body: {"error":"code","message":"text a player can read"}.
struct ServerErrorModel {
    std::string error;
    std::string message;
};

// JSON forms. Readers throw nlohmann's exceptions (or std::invalid_argument
// for an integer out of range) on a value of the wrong type.
void to_json(nlohmann::ordered_json& j, const PlayerModel& m);
void from_json(const nlohmann::json& j, PlayerModel& m);
void to_json(nlohmann::ordered_json& j, const PostUsernameModel& m);
void from_json(const nlohmann::json& j, PostUsernameModel& m);
void to_json(nlohmann::ordered_json& j, const ServerCourseModel& m);
void from_json(const nlohmann::json& j, ServerCourseModel& m);
void to_json(nlohmann::ordered_json& j, const CourseUploadModel& m);
void from_json(const nlohmann::json& j, CourseUploadModel& m);
void to_json(nlohmann::ordered_json& j, const SubmitRunModel& m);
void from_json(const nlohmann::json& j, SubmitRunModel& m);
void to_json(nlohmann::ordered_json& j, const CourseRunModel& m);
void from_json(const nlohmann::json& j, CourseRunModel& m);
void to_json(nlohmann::ordered_json& j, const CourseSummaryModel& m);
void from_json(const nlohmann::json& j, CourseSummaryModel& m);
void to_json(nlohmann::ordered_json& j, const CourseListModel& m);
void from_json(const nlohmann::json& j, CourseListModel& m);
void to_json(nlohmann::ordered_json& j, const QueryTypeList& m);
void from_json(const nlohmann::json& j, QueryTypeList& m);
void to_json(nlohmann::ordered_json& j, const CourseRequestModel& m);
void from_json(const nlohmann::json& j, CourseRequestModel& m);
void to_json(nlohmann::ordered_json& j, const DeletePlayerRequestModel& m);
void from_json(const nlohmann::json& j, DeletePlayerRequestModel& m);
void to_json(nlohmann::ordered_json& j, const EmptyModel& m);
void from_json(const nlohmann::json& j, EmptyModel& m);
void from_json(const nlohmann::json& j, ServerErrorModel& m);

// The JSON text of a model, as sent.
template <class T>
std::string ToJsonText(const T& model);
// The model read from `text`; false when the text is not JSON of its form.
template <class T>
bool FromJsonText(const std::string& text, T& model);

}  // namespace dg
