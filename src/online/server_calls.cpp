#include "online/server_calls.h"

#include "online/pending_runs.h"
#include "online/player_store.h"

namespace dg {

namespace {

// `call`, when given, sets how the post behaves and gets how it ended.
template <class X>
Routine PostAndWait(const char* path, X data, bool* ok, ServerAPI::Call* call = nullptr) {
    auto post = ServerAPI::Post<X, EmptyModel>(path, std::move(data));
    if (call) post->call = *call;
    co_await post->Execute();
    if (call) *call = post->call;
    if (ok) *ok = post->Result().has_value();
}

// The player's id, or nothing after a failure. With `offline`, a server
// that cannot be reached ends the lookup at once and sets it.
Routine CurrentPlayer(std::optional<PlayerModel>& player, bool* offline = nullptr) {
    auto promise = PlayerStore::Get();
    const bool aware = promise->offlineAware;
    if (offline) promise->offlineAware = true;
    co_await promise->Execute();
    promise->offlineAware = aware;
    player = promise->Result();
    if (offline) *offline = !player && promise->offline();
}

bool IsContinuation(unsigned char c) {
    // UTF-8 continuation bytes have the top bits 10. For "é" (C3 A9), C3 & C0 is C0, a start byte,
    // while A9 & C0 is 80, a continuation.
    return (c & 0xC0) == 0x80;
}

}  // namespace

Routine ServerCalls::SetUsername(std::string username, bool* ok, std::string* refusal) {
    if (ok) *ok = false;
    std::optional<PlayerModel> player;
    co_await CurrentPlayer(player);
    if (!player) co_return;
    // A named model: gcc 12 destroys a braced temporary inside co_await twice.
    PostUsernameModel model{player->id, username};
    ServerAPI::Call call;
    call.refusalsReturned = refusal != nullptr;
    bool sent = false;
    co_await PostAndWait("/players/username", std::move(model), &sent, &call);
    if (ok) *ok = sent;
    if (refusal) *refusal = call.refusal;
    // The name changed: the next lookup fetches it.
    if (sent) PlayerStore::Clear();
}

Routine ServerCalls::SubmitCourse(int id, std::string name, CourseModel course, bool* ok,
                                  std::string runBase64, bool* offline) {
    if (ok) *ok = false;
    if (offline) *offline = false;
    std::optional<PlayerModel> player;
    co_await CurrentPlayer(player, offline);
    if (!player) co_return;
    CourseUploadModel model;
    model.course.id = id;
    model.course.name = CleanCourseName(name);
    model.course.data = ServerCourseModel::ObjectToString(course);
    model.course.ownerId = player->id;
    model.run = std::move(runBase64);
    // A dead server is said at once: the course stays a draft, not sent yet.
    ServerAPI::Call call;
    call.offlineAware = offline != nullptr;
    co_await PostAndWait("/courses", std::move(model), ok, &call);
    if (offline) *offline = call.offline;
}

Routine ServerCalls::SubmitRun(int courseId, bool like, bool dislike, bool report, bool cleared,
                               bool* ok, bool* queued) {
    if (ok) *ok = false;
    if (queued) *queued = false;
    // No answer waits in the pending queue instead of minutes of retries:
    // the player goes on at once and the run is sent when the server is back.
    auto queue = [&] {
        PendingRuns().Add({courseId, like, dislike, report, cleared, {}});
        if (queued) *queued = true;
    };
    std::optional<PlayerModel> player;
    bool offline = false;
    co_await CurrentPlayer(player, &offline);
    if (!player) {
        if (offline) queue();
        co_return;
    }
    SubmitRunModel model{courseId, player->id, like, dislike, report, cleared};
    ServerAPI::Call call;
    call.offlineAware = true;
    bool sent = false;
    co_await PostAndWait("/courses/run", std::move(model), &sent, &call);
    if (ok) *ok = sent;
    if (call.offline) queue();
    // The server answers again: what waited goes too.
    if (sent) PendingRuns::SendInBackground();
}

Routine ServerCalls::DeleteCourse(int courseId, bool* ok, ServerAPI::Call* call) {
    return PostAndWait("/course/delete", CourseRequestModel{courseId}, ok, call);
}

Routine ServerCalls::DeletePlayer(int playerId, bool* ok, ServerAPI::Call* call) {
    return PostAndWait("/player/delete", DeletePlayerRequestModel{playerId}, ok, call);
}

Routine ServerCalls::UpdateCourseAsUnreportable(int courseId, bool* ok, ServerAPI::Call* call) {
    return PostAndWait("/course/unreportable", CourseRequestModel{courseId}, ok, call);
}

std::shared_ptr<ServerAPI::GetPromise<CourseSummaryModel>> ServerCalls::GetCourse(int playerId,
                                                                                  int courseId) {
    return ServerAPI::Get<CourseSummaryModel>("/course", {{"courseId", std::to_string(courseId)},
                                                          {"playerId", std::to_string(playerId)}});
}

std::shared_ptr<ServerAPI::GetPromise<CourseListModel>> ServerCalls::GetCourses(
    const std::string& query, int playerId, int offset, int limit) {
    std::string player = std::to_string(playerId);
    // The same id goes out twice, as the player asking and as the owner.
    return ServerAPI::Get<CourseListModel>("/courses", {{"playerId", player},
                                                        {"query", query},
                                                        {"ownerId", player},
                                                        {"offset", std::to_string(offset)},
                                                        {"limit", std::to_string(limit)}});
}

std::shared_ptr<ServerAPI::GetPromise<QueryTypeList>> ServerCalls::GetQueryTypes() {
    return ServerAPI::Get<QueryTypeList>("/queries");
}

int ServerCalls::CharacterCount(const std::string& text) {
    int n = 0;
    for (char c : text)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

std::string ServerCalls::CleanCourseName(const std::string& name) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t begin = 0, end = name.size();
    while (begin < end && isSpace(name[begin])) ++begin;
    while (end > begin && isSpace(name[end - 1])) --end;
    std::string trimmed = name.substr(begin, end - begin);
    // Cut at a character boundary, never inside one.
    int count = 0;
    // Counts start bytes and cuts at the 33rd. With 31 letters, a space and "ab", the "a" is met
    // at count 32, so the text shrinks to 32 bytes; the cut leaves the space at the end, which is
    // why the end is trimmed again afterwards.
    for (size_t i = 0; i < trimmed.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(trimmed[i]))) continue;
        if (count == MAX_NAME_LENGTH) {
            trimmed.resize(i);
            break;
        }
        ++count;
    }
    while (!trimmed.empty() && isSpace(trimmed.back())) trimmed.pop_back();
    return trimmed;
}

bool ServerCalls::IsUsernameLengthValid(const std::string& username) {
    // Both bounds are inclusive, and nothing is trimmed first, so spaces count towards the length.
    int n = CharacterCount(username);
    return n >= MIN_USERNAME_LENGTH && n <= MAX_USERNAME_LENGTH;
}

}  // namespace dg
