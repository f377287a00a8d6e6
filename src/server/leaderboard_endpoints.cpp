// The leaderboard's endpoints: runs checked by replaying them, the board of
// a course and the runs on it, for racing.
#include <cmath>
#include <span>

#include "course/base64.h"
#include "course/course_limits.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "platform/server/crypto.h"
#include "server/course_server.h"
#include "server/json_writer.h"
#include "server/refusal.h"
#include "server/requests.h"

namespace dg {
namespace {

constexpr int kBoardSize = 10;
// Runs are fetched by rank; deeper than this nobody races.
constexpr int kMaxRunRank = 1000;

// Writes into whatever object is already open, so the same fields can stand in an object of their
// own or flat beside "courseId" and "run".
void WriteEntry(JsonWriter& w, const LeaderboardEntry& e) {
    w.Int("rank", e.rank)
        .Int("playerId", e.playerId)
        .String("username", e.username)
        .Int("timeMs", e.elapsedMs)
        .Int("timeLeftMs", e.timeLeftMs);
}

// Leaves the "leaderboard" object open so that an accepted run can add its fields. The caller must
// close it and then the outer object, hence the paired Close calls.
void Verdict(JsonWriter& w, bool accepted, const char* error, const std::string& message) {
    w.Object("leaderboard").Bool("accepted", accepted);
    if (!accepted) w.String("error", error).String("message", message);
}

// A missing parameter and one that is no integer both give nothing, so callers with a default test
// request.Query first to tell them apart.
std::optional<int32_t> QueryNumber(const HttpRequest& request, const char* name) {
    std::optional<std::string> text = request.Query(name);
    return text ? ParseInt32(*text) : std::nullopt;
}

}  // namespace

// Loads the stored course, replays the run on it, works out its times and offers it to the store.
// A refused run returns a body with "accepted" false; damaged stored data throws SqlError, because
// the player's run is not at fault.
std::string CourseServer::CheckBestRun(int32_t courseId, int32_t playerId,
                                       const std::string& runBase64) {
    JsonWriter w;
    w.Open();
    // Works only while w holds nothing but its opening brace, and takes the text out of w, so
    // every use has to return at once.
    auto refuse = [&](const char* error, const std::string& message) {
        Verdict(w, false, error, message);
        return w.Close().Close().Take();
    };
    if (!_options.verifier) return refuse("leaderboard_off", "This server keeps no leaderboards.");
    std::optional<StoredCourse> stored = _store.course(courseId, 0);
    if (!stored) return refuse("course_not_found", "This course could not be found.");
    std::optional<std::string> stream = ZlibInflate(stored->stream, CourseLimits::MAX_STREAM_BYTES);
    if (!stream) throw SqlError(SqlError::Kind::OTHER, "a stored course stream is damaged");
    StreamResult<CourseModel> model = ReadCourseStream(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stream->data()), stream->size()));
    if (!model) throw SqlError(SqlError::Kind::OTHER, "a stored course stream is unreadable");
    model.value->Validate(*Entities::entities);

    std::string message;
    RunOutcome played;
    std::vector<uint8_t> bytes;
    // The verifier also hands back the final clock in `played` and the run's bytes, which are what
    // gets stored below instead of the base64 text.
    switch (_options.verifier->Verify(*model.value, runBase64, message, &played, &bytes)) {
        case RunVerifier::Verdict::WON:
            break;
        case RunVerifier::Verdict::LOST:
            return refuse("run_lost", "The run did not win when the server played it.");
        case RunVerifier::Verdict::REFUSED:
            return refuse("run_invalid", message);
        case RunVerifier::Verdict::BUSY:
            return refuse("busy", message);
    }
    // The course's clock counts down from its limit (the longest limit when
    // it has none), so what it used is the limit less what was left.
    const int limit = std::min<int>(model.value->duration, CourseModel::MAX_DURATION);
    BestRun best;
    best.courseId = courseId;
    best.playerId = playerId;
    // The hash covers the inflated stream that was replayed, not its compressed form. It ties the
    // run to this content, as the course may be replaced while the replay is going on.
    best.courseSha256 = Sha256(*stream);
    // With a limit of 100 and 87.25 seconds left, the run took 12.75 seconds: elapsedMs is 12750
    // and timeLeftMs 87250. For an untimed run timeLeftMs is -1, since the time left means nothing
    // there.
    best.elapsedMs = static_cast<int32_t>(std::lround((limit - double(played.timeLeft)) * 1000));
    best.timeLeftMs = played.timed ? static_cast<int32_t>(std::lround(played.timeLeft * 1000)) : -1;
    best.run.assign(bytes.begin(), bytes.end());
    BestRunResult result = _store.putBestRun(best);
    switch (result.status) {
        case BestRunStatus::DUPLICATE:
            return refuse("run_taken",
                          "This run is already on the leaderboard under another name.");
        case BestRunStatus::COURSE_CHANGED:
            return refuse("course_changed", "The course changed while the run was checked.");
        case BestRunStatus::NEW_BEST:
        // A slower win is still accepted; it differs from a new best only in "best" being false.
        case BestRunStatus::NOT_BETTER:
            break;
    }
    Verdict(w, true, "", "");
    // These go into the still open "leaderboard" object. "timeMs" is the time of the run just
    // sent, while "entry" is the row the store returned, so the two need not agree when the run is
    // not a new best.
    w.Bool("best", result.status == BestRunStatus::NEW_BEST).Int("timeMs", best.elapsedMs);
    if (result.entry) {
        w.Object("entry");
        WriteEntry(w, *result.entry);
        w.Close();
    }
    return w.Close().Close().Take();
}

void CourseServer::GetLeaderboard(const HttpRequest& request, HttpResponse& response) {
    Caller caller;
    if (!Identify(request, response, caller, false)) return;
    std::optional<int32_t> courseId = QueryNumber(request, "courseId");
    // A missing playerId becomes 0, but one that is present and malformed stays empty and gets the
    // 400 below.
    std::optional<int32_t> playerId =
        request.Query("playerId") ? QueryNumber(request, "playerId") : std::optional<int32_t>(0);
    if (!courseId || !playerId)
        return Refuse(response, 400, "bad_request", "courseId and playerId must be integers.");
    // Callers who are not moderators must therefore send their own id: leaving it out compares 0
    // with it. Moderators may ask for any player or none.
    if (caller.moderator.empty() && *playerId != caller.player->id)
        return Refuse(response, 403, "not_your_player", "You can only ask as yourself.");
    // Tells an unknown course from one without runs, which answers 200 with an empty "entries"
    // array.
    if (!_store.listing(*courseId))
        return Refuse(response, 404, "course_not_found", "This course could not be found.");
    Leaderboard board = _store.leaderboard(*courseId, *playerId, kBoardSize);
    JsonWriter w;
    w.Open().Int("courseId", *courseId).OpenArray("entries");
    for (const LeaderboardEntry& e : board.top) {
        w.ItemObject();
        WriteEntry(w, e);
        w.Close();
    }
    w.CloseArray();
    // "own" is left out entirely when the store returns no entry for the player.
    if (board.own) {
        w.Object("own");
        WriteEntry(w, *board.own);
        w.Close();
    }
    response.body = w.Close().Take();
}

// Returns one run with its entry, by rank. A missing rank means 1, while a malformed one is
// refused like one outside the range.
void CourseServer::GetLeaderboardRun(const HttpRequest& request, HttpResponse& response) {
    Caller caller;
    if (!Identify(request, response, caller, false)) return;
    std::optional<int32_t> courseId = QueryNumber(request, "courseId");
    std::optional<int32_t> rank =
        request.Query("rank") ? QueryNumber(request, "rank") : std::optional<int32_t>(1);
    if (!courseId || !rank || *rank < 1 || *rank > kMaxRunRank)
        return Refuse(response, 400, "bad_request",
                      "courseId must be an integer and rank one from 1 to 1000.");
    auto found = _store.leaderboardRun(*courseId, *rank);
    // The course is not looked up separately, so an unknown course and a rank nobody holds get the
    // same 404.
    if (!found) return Refuse(response, 404, "run_not_found", "There is no run at this rank.");
    const std::string& run = found->second;
    JsonWriter w;
    w.Open().Int("courseId", *courseId);
    WriteEntry(w, found->first);
    // The stored run is raw bytes, which a JSON string cannot carry as they are, so it leaves in
    // base64, the encoding in which runs also arrive.
    w.String("run", Base64Encode(std::span<const uint8_t>(
                        reinterpret_cast<const uint8_t*>(run.data()), run.size())));
    response.body = w.Close().Take();
}

}  // namespace dg
