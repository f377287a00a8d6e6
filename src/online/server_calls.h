#pragma once
#include <memory>
#include <string>

#include "course/course_model.h"
#include "online/models.h"
#include "online/promise.h"
#include "online/server_api.h"

namespace dg {

// Every endpoint of the course server the game uses. The routines end when
// the server has answered or the call failed (a panic); `ok`, when given,
// tells which.
struct ServerCalls {
    static constexpr int MAX_COURSE_COUNT_PER_PLAYER = 15;
    static constexpr const char* OWNED_BY_CURRENT = "Yours";
    static constexpr const char* REPORTED = "Reported";
    // Course names the game sends: trimmed, not blank, at most this long
    // (in characters).
    static constexpr int MAX_NAME_LENGTH = 32;
    static constexpr int MIN_USERNAME_LENGTH = 3;
    static constexpr int MAX_USERNAME_LENGTH = 16;

    // With `refusal`, a name the server refuses ends the call with the
    // server's reason there instead of a panic.
    static Routine SetUsername(std::string username, bool* ok = nullptr,
                               std::string* refusal = nullptr);
    // `runBase64`: the author's winning run on `course` (a run file in
    // base64), or empty. With `offline`, a server that cannot be reached
    // ends the call at once and sets it, instead of minutes of retries.
    static Routine SubmitCourse(int id, std::string name, CourseModel course, bool* ok = nullptr,
                                std::string runBase64 = {}, bool* offline = nullptr);
    // A run that gets no answer is not lost: it goes to PendingRuns at once
    // (`queued` says so) and is sent when the server answers again.
    static Routine SubmitRun(int courseId, bool like, bool dislike, bool report, bool cleared,
                             bool* ok = nullptr, bool* queued = nullptr);
    // `call`, when given, sets how the post behaves (the moderation tool's
    // token, refusals returned) and receives how it ended.
    static Routine DeleteCourse(int courseId, bool* ok = nullptr, ServerAPI::Call* call = nullptr);
    static Routine DeletePlayer(int playerId, bool* ok = nullptr, ServerAPI::Call* call = nullptr);
    static Routine UpdateCourseAsUnreportable(int courseId, bool* ok = nullptr,
                                              ServerAPI::Call* call = nullptr);

    static std::shared_ptr<ServerAPI::GetPromise<CourseSummaryModel>> GetCourse(int playerId,
                                                                                int courseId);
    static std::shared_ptr<ServerAPI::GetPromise<CourseListModel>> GetCourses(
        const std::string& query, int playerId, int offset, int limit);
    static std::shared_ptr<ServerAPI::GetPromise<QueryTypeList>> GetQueryTypes();

    // The name as sent: surrounding white space trimmed, cut to
    // MAX_NAME_LENGTH characters; empty when nothing is left.
    static std::string CleanCourseName(const std::string& name);
    // The length in characters (UTF-8 code points) of `text`.
    static int CharacterCount(const std::string& text);
    static bool IsUsernameLengthValid(const std::string& username);
};

}  // namespace dg
