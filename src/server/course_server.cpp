#include "server/course_server.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "course/base64.h"
#include "course/course_limits.h"
#include "platform/server/crypto.h"
#include "server/json_writer.h"
#include "server/refusal.h"
#include "server/requests.h"
#include "server/validation.h"

namespace dg {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxPage = 50, kMaxOffset = 1000;
constexpr auto kIdentityLife = std::chrono::seconds(60);

void Empty(HttpResponse& r) {
    r.status = 200;
    r.body = "{}";
}

bool ValidDeviceId(const std::string& id) {
    // GetPlayers checks this before it may create a player for the id. The other paths only look
    // up the hash of whatever id they are sent, so they do not repeat the check.
    if (id.size() < 8 || id.size() > 128) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == ':' || c == '-';
    });
}

// Writes into an object the caller has opened and leaves closing it to the caller. `viewer` is the
// player whose flags c.run holds. Lists pass empty data, so course content goes out only through
// GetCourse, and the owner's deviceId is written as an empty string so that no player learns
// another's id.
void WriteSummary(JsonWriter& w, const CourseSummary& c, int32_t viewer, std::string_view data) {
    w.Object("course")
        .Int("id", c.id)
        .String("name", c.name)
        .String("data", data)
        .Int("ownerId", c.ownerId)
        .Close();
    w.Object("owner").Int("id", c.ownerId).String("deviceId", "").String("username", c.ownerName);
    w.Close();
    w.Object("run")
        .Int("courseId", c.id)
        .Int("playerId", viewer)
        .Bool("like", c.run.like)
        .Bool("dislike", c.run.dislike)
        .Bool("report", c.run.report)
        .Bool("cleared", c.run.cleared)
        .Close();
    w.Int("runCount", c.counts.runs)
        .Int("likeCount", c.counts.likes)
        .Int("dislikeCount", c.counts.dislikes)
        .Int("reportCount", c.counts.reports)
        .Int("clearedCount", c.counts.cleared)
        .Bool("verified", c.verified);
}

// An optional integer query value: missing is `fallback`, malformed is nothing.
std::optional<int32_t> QueryInt(const HttpRequest& request, const char* name, int32_t fallback) {
    std::optional<std::string> text = request.Query(name);
    if (!text) return fallback;
    return ParseInt32(*text);
}

// Paths that need no caller: the rest need a device or a moderator.
bool OpenPath(const std::string& path) {
    return path == "/queries" || path == "/healthz" || path == "/players";
}
bool KnownPath(const std::string& path) {
    static const char* const paths[] = {"/players",
                                        "/players/username",
                                        "/courses",
                                        "/courses/run",
                                        "/course/delete",
                                        "/player/delete",
                                        "/course/unreportable",
                                        "/course",
                                        "/queries",
                                        "/healthz",
                                        "/course/leaderboard",
                                        "/course/run"};
    return std::any_of(std::begin(paths), std::end(paths),
                       [&](const char* p) { return path == p; });
}

}  // namespace

// The first 4 bytes of the hash give 8 hex digits: enough to follow one device through the log
// without writing its id or its full hash.
std::string CourseServer::LogName(const std::string& deviceHash) {
    return "dev:" + ToHex(deviceHash.substr(0, 4));
}

// The forwarded header counts only when the direct peer is a listed proxy, since any client can
// send that header itself. The last entry is used because a proxy appends the address it saw: "a,
// b" gives b, whatever the client wrote as a.
std::string CourseServer::ClientAddress(const HttpRequest& request) const {
    const std::string& peer = request.remoteAddress();
    if (std::find(_options.trustedProxies.begin(), _options.trustedProxies.end(), peer) ==
        _options.trustedProxies.end())
        return peer;
    std::string forwarded = request.Header("X-Forwarded-For");
    size_t comma = forwarded.rfind(',');
    std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    // An entry of only spaces makes find_first_not_of return npos, which erases it all. On the
    // empty string find_last_not_of also returns npos, and npos + 1 wraps to 0, so the second
    // erase has nothing to do and the peer is returned below.
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    return last.empty() || last.size() > 64 ? peer : last;
}

CourseServer::CourseServer(Store& store, CourseServerOptions options)
    : _store(store), _options(std::move(options)) {
    if (_options.web) {
        WebOptions web;
        web.publicUrl = _options.publicUrl;
        web.verifiedOnly = _options.verifiedOnly;
        web.rateLimits = _options.rateLimits;
        _web = std::make_unique<WebSite>(_store, _pages, _options.moderators,
                                         std::move(*_options.web), web);
        _options.web.reset();
    }
}

CourseServer::~CourseServer() = default;

// The lock is released during the store call, so a slow lookup does not hold up cache hits; two
// misses at once both ask the store and the later one overwrites. Unknown devices are not cached,
// so a device is found as soon as /players has created its player.
std::optional<PlayerRow> CourseServer::CachedPlayer(const std::string& hash) {
    auto now = Clock::now();
    {
        std::lock_guard lock(_cacheMutex);
        auto found = _identities.find(hash);
        if (found != _identities.end() && found->second.until > now) return found->second.player;
    }
    std::optional<PlayerRow> player = _store.findPlayer(hash);
    if (player) {
        std::lock_guard lock(_cacheMutex);
        // Expired entries are not removed one by one. Past 100000 the whole map is dropped, which
        // costs only new lookups.
        if (_identities.size() > 100000) _identities.clear();
        _identities[hash] = {*player, now + kIdentityLife};
    }
    return player;
}

// Scans the whole map, because the key is the device hash and not the player id. Call it after the
// store has changed: if called before, a lookup in between could cache the old row again.
void CourseServer::Forget(int32_t playerId) {
    std::lock_guard lock(_cacheMutex);
    std::erase_if(_identities, [&](const auto& e) { return e.second.player.id == playerId; });
}

// Fills `caller` and returns true, or writes the refusal and returns false, after which the
// handler must stop. With needPlayer false, a moderator may come without a device or with an
// unknown one. Handlers must therefore test caller.moderator or caller.player before they read the
// player.
bool CourseServer::Identify(const HttpRequest& request, HttpResponse& response, Caller& caller,
                            bool needPlayer) {
    std::string authorization = request.Header("Authorization");
    // An Authorization header that does not hold a valid bearer token is refused even when the
    // device is known, so a mistyped token shows up as an error instead of quietly giving plain
    // player rights.
    if (!authorization.empty()) {
        static const std::string kBearer = "Bearer ";
        std::optional<std::string> name;
        if (authorization.compare(0, kBearer.size(), kBearer) == 0)
            name = _options.moderators.Check(authorization.substr(kBearer.size()));
        if (!name) {
            Refuse(response, 403, "moderator_token", "The moderator token is not valid.");
            response.logAuth = "bad-token";
            return false;
        }
        caller.moderator = *name;
        response.logAuth = "moderator:" + *name;
    }
    std::string device = request.Header("X-Device-Id");
    if (device.empty()) {
        if (!needPlayer && !caller.moderator.empty()) return true;
        Refuse(response, 401, "no_device", "The request carries no device id.");
        return false;
    }
    caller.deviceHash = Sha256(device);
    response.logPlayer = LogName(caller.deviceHash);
    caller.player = CachedPlayer(caller.deviceHash);
    // A moderator's tool may never have asked for a player of its own.
    if (!caller.player && !needPlayer && !caller.moderator.empty()) return true;
    if (!caller.player) {
        Refuse(response, 401, "unknown_device", "This device is not known to the server.");
        return false;
    }
    // Applies to moderators too when their device belongs to a banned player.
    if (caller.player->banned) {
        Refuse(response, 403, "banned", "This player may no longer use online courses.");
        return false;
    }
    if (caller.moderator.empty()) response.logAuth = "device";
    return true;
}

// Banned through another instance since this one cached the player: the
// write's own check saw it. The cache forgets them at once.
void CourseServer::RefuseBanned(HttpResponse& response, const Caller& caller) {
    if (caller.player) Forget(caller.player->id);
    Refuse(response, 403, "banned", "This player may no longer use online courses.");
}

bool CourseServer::EarlyCheck(const HttpRequest& request, HttpResponse& response,
                              bool beforeContinue) {
    std::string client = ClientAddress(request);
    if (client != request.remoteAddress()) response.logClient = client;
    // Tokens are taken once per request: at the second look.
    bool takeTokens = _options.rateLimits && !beforeContinue;
    if (takeTokens) {
        if (int wait = _perAddress.Take("ip:" + client)) {
            Refuse(response, 429, "rate_limited", "Too many requests. Try again shortly.");
            response.headers.push_back({"Retry-After", std::to_string(wait)});
            return true;
        }
    }
    // Any method may announce a body; only an upload may announce a large one.
    if (request.Chunked()) {
        Refuse(response, 411, "length_required", "The request must state its length.");
        return true;
    }
    size_t limit = _options.maxBody;
    if (request.method() == "POST" && request.path() == "/courses") limit = _options.maxCourseBody;
    if (request.method() == "POST" && request.path() == "/courses/run") limit = _options.maxRunBody;
    if (request.ContentLength().value_or(0) > limit) {
        Refuse(response, 413, "too_large", "The request is too large.");
        return true;
    }
    // The pages carry a code in their paths, and the HTTP layer routes whole
    // paths only: they are answered here, after the same per-address limit.
    if (_web && WebSite::Owns(request.path())) {
        if (beforeContinue) return false;  // answered at the second look
        _web->Answer(request, client, response);
        return true;
    }
    if (!KnownPath(request.path()) || OpenPath(request.path())) return false;
    Caller caller;
    if (!Identify(request, response, caller, false)) return true;
    if (takeTokens && caller.player) {
        std::string key = "player:" + std::to_string(caller.player->id);
        int wait = _perPlayer.Take(key);
        if (!wait && request.method() == "POST" && request.path() == "/courses")
            wait = _uploads.Take(key);
        if (wait) {
            Refuse(response, 429, "rate_limited", "Too many requests. Try again shortly.");
            response.headers.push_back({"Retry-After", std::to_string(wait)});
            return true;
        }
    }
    return false;
}

void CourseServer::Install(HttpServer& http) {
    http.SetEarlyCheck([this](const HttpRequest& q, HttpResponse& r, bool beforeContinue) {
        try {
            return EarlyCheck(q, r, beforeContinue);
        } catch (const SqlError&) {
            Refuse(r, 503, "unavailable", "The server's database is not answering.");
            return true;
        }
    });
    using Method = void (CourseServer::*)(const HttpRequest&, HttpResponse&);
    auto route = [this](Method method) {
        return [this, method](const HttpRequest& q, HttpResponse& r) {
            try {
                (this->*method)(q, r);
            } catch (const SqlError&) {
                Refuse(r, 503, "unavailable", "The server's database is not answering.");
            }
        };
    };
    http.Get("/players", route(&CourseServer::GetPlayers));
    http.Post("/players/username", route(&CourseServer::PostUsername));
    http.Post("/courses", route(&CourseServer::PostCourse));
    http.Post("/courses/run", route(&CourseServer::PostRun));
    http.Post("/course/delete", route(&CourseServer::PostDeleteCourse));
    http.Post("/player/delete", route(&CourseServer::PostDeletePlayer));
    http.Post("/course/unreportable", route(&CourseServer::PostUnreportable));
    http.Get("/course", route(&CourseServer::GetCourse));
    http.Get("/courses", route(&CourseServer::GetCourses));
    http.Get("/queries", route(&CourseServer::GetQueries));
    http.Get("/healthz", route(&CourseServer::GetHealth));
    http.Get("/course/leaderboard", route(&CourseServer::GetLeaderboard));
    http.Get("/course/run", route(&CourseServer::GetLeaderboardRun));
}

// Returns the device's player and creates one on first contact. It does its own ban check because
// it does not go through Identify.
void CourseServer::GetPlayers(const HttpRequest& request, HttpResponse& response) {
    std::string device = request.Query("deviceId").value_or(request.Header("X-Device-Id"));
    if (!ValidDeviceId(device)) {
        Refuse(response, 400, "device_id_invalid",
               "The device id must be 8 to 128 letters, digits or \"._:-\".");
        return;
    }
    std::string hash = Sha256(device);
    response.logPlayer = LogName(hash);
    std::optional<PlayerRow> player = CachedPlayer(hash);
    if (!player) {
        // A new device id costs a client nothing to make up, so creation is limited by address.
        // The token is taken only when the device has no player yet; returning devices do not use
        // it up.
        if (_options.rateLimits) {
            if (int wait = _newPlayers.Take("ip:" + ClientAddress(request))) {
                Refuse(response, 429, "rate_limited", "Too many new players. Try again later.");
                response.headers.push_back({"Retry-After", std::to_string(wait)});
                return;
            }
        }
        player = _store.playerForDevice(hash);
    }
    if (player->banned) {
        Refuse(response, 403, "banned", "This player may no longer use online courses.");
        return;
    }
    JsonWriter w;
    // The device id goes back only to the device that sent it.
    w.Open().Int("id", player->id).String("deviceId", device).String("username", player->username);
    response.body = w.Close().Take();
}

void CourseServer::PostUsername(const HttpRequest& request, HttpResponse& response) {
    Caller caller;
    if (!Identify(request, response, caller, true)) return;
    std::string error;
    auto body = ReadUsernameRequest(request.body(), error);
    if (!body) return Refuse(response, 400, "bad_request", error);
    // The body names a player as well as the header's device; the two must agree before anything
    // is changed.
    if (body->playerId != caller.player->id)
        return Refuse(response, 403, "not_your_player", "You can only rename yourself.");
    std::optional<std::string> name = CleanUsername(body->username);
    if (!name)
        return Refuse(response, 400, "username_invalid",
                      "A name has 3 to 16 letters, digits, spaces or \"_-.\".");
    _store.setUsername(caller.player->id, *name);
    // Without this, /players would go on answering with the old name until the cached row expires.
    Forget(caller.player->id);
    Empty(response);
}

void CourseServer::PostCourse(const HttpRequest& request, HttpResponse& response) {
    Caller caller;
    if (!Identify(request, response, caller, true)) return;
    std::string error;
    auto body = ReadCourseUpload(request.body(), error);
    if (!body) return Refuse(response, 400, "bad_request", error);
    if (body->ownerId != caller.player->id)
        return Refuse(response, 403, "not_your_player", "You can only upload your own courses.");
    std::optional<CanonicalCourse> course = CanonicalizeCourse(body->data, error);
    if (!course) return Refuse(response, 400, "course_invalid", error);
    bool verified = false;
    if (_options.verifier && !body->run.empty()) {
        switch (_options.verifier->Verify(course->model, body->run, error)) {
            case RunVerifier::Verdict::WON:
                verified = true;
                break;
            case RunVerifier::Verdict::LOST:
                break;  // kept, but listed only to its owner
            case RunVerifier::Verdict::REFUSED:
                return Refuse(response, 400, "run_invalid", error);
            case RunVerifier::Verdict::BUSY:
                Refuse(response, 429, "busy", error);
                response.headers.push_back({"Retry-After", "5"});
                return;
        }
    }
    PutCourse put;
    put.id = body->id;
    put.actorId = caller.player->id;
    put.moderator = caller.moderator;
    put.name = CleanCourseName(body->name);
    put.stream = ZlibCompress(course->stream, 6);
    put.sha256 = course->sha256;
    put.verified = verified;
    PutCourseResult result = _store.putCourse(put);
    if (result.status == StoreStatus::BANNED) return RefuseBanned(response, caller);
    if (result.status == StoreStatus::FORBIDDEN)
        return Refuse(response, 403, "not_owner", "Only the course's owner can replace it.");
    if (result.status == StoreStatus::COURSE_LIMIT)
        return Refuse(response, 409, "course_limit",
                      "You already have 15 courses. Delete one to make room for a new one.");
    Empty(response);
}

void CourseServer::PostRun(const HttpRequest& request, HttpResponse& response) {
    Caller caller;
    if (!Identify(request, response, caller, true)) return;
    std::string error;
    auto body = ReadRunRequest(request.body(), error);
    if (!body) return Refuse(response, 400, "bad_request", error);
    if (body->playerId != caller.player->id)
        return Refuse(response, 403, "not_your_player", "You can only send your own runs.");
    if (body->like && body->dislike)
        return Refuse(response, 400, "bad_request", "A run cannot both like and dislike.");
    StoreStatus recorded = _store.putRun(body->courseId, body->playerId,
                                         {body->like, body->dislike, body->report, body->cleared});
    if (recorded == StoreStatus::BANNED) return RefuseBanned(response, caller);
    // The clear is recorded whatever the run's check says.
    if (body->cleared && !body->run.empty() && recorded == StoreStatus::OK)
        response.body = CheckBestRun(body->courseId, body->playerId, body->run);
    else
        Empty(response);
}

void CourseServer::PostDeleteCourse(const HttpRequest& request, HttpResponse& response) {
    Caller caller;
    if (!Identify(request, response, caller, false)) return;
    std::string error;
    auto body = ReadCourseIdRequest(request.body(), error);
    if (!body) return Refuse(response, 400, "bad_request", error);
    // A moderator without a player is passed as id 0. The store gets both the player id and the
    // moderator name and decides whether the deletion is allowed.
    StoreStatus status = _store.deleteCourse(body->courseId, caller.player ? caller.player->id : 0,
                                             caller.moderator);
    if (status == StoreStatus::NOT_FOUND)
        return Refuse(response, 404, "course_not_found", "This course could not be found.");
    if (status == StoreStatus::FORBIDDEN)
        return Refuse(response, 403, "not_owner", "Only the course's owner can delete it.");
    Empty(response);
}

// Despite its name this asks the store to ban the player, which is why later requests are refused
// as "banned".
void CourseServer::PostDeletePlayer(const HttpRequest& request, HttpResponse& response) {
    Caller caller;
    if (!Identify(request, response, caller, false)) return;
    if (caller.moderator.empty())
        return Refuse(response, 403, "moderator_only", "Only a moderator can do this.");
    std::string error;
    auto body = ReadPlayerIdRequest(request.body(), error);
    if (!body) return Refuse(response, 400, "bad_request", error);
    if (_store.banPlayer(body->playerId, caller.moderator) == StoreStatus::NOT_FOUND)
        return Refuse(response, 404, "player_not_found", "This player could not be found.");
    // The cached row still says the player is not banned and would keep letting them in for up to
    // 60 seconds.
    Forget(body->playerId);
    Empty(response);
}

void CourseServer::PostUnreportable(const HttpRequest& request, HttpResponse& response) {
    Caller caller;
    if (!Identify(request, response, caller, false)) return;
    // Identify also accepts ordinary players, so the moderator test has to follow it.
    if (caller.moderator.empty())
        return Refuse(response, 403, "moderator_only", "Only a moderator can do this.");
    std::string error;
    auto body = ReadCourseIdRequest(request.body(), error);
    if (!body) return Refuse(response, 400, "bad_request", error);
    if (_store.clearReports(body->courseId, caller.moderator) == StoreStatus::NOT_FOUND)
        return Refuse(response, 404, "course_not_found", "This course could not be found.");
    Empty(response);
}

void CourseServer::GetCourse(const HttpRequest& request, HttpResponse& response) {
    Caller caller;
    if (!Identify(request, response, caller, false)) return;
    // A missing value takes its default, -1 or 0, and only a malformed one gives the 400. An
    // ordinary player must therefore send its own playerId, since the default 0 is compared with
    // its real id below.
    std::optional<int32_t> courseId = QueryInt(request, "courseId", -1);
    std::optional<int32_t> playerId = QueryInt(request, "playerId", 0);
    if (!courseId || !playerId)
        return Refuse(response, 400, "bad_request", "courseId and playerId must be integers.");
    // A moderator may look as anyone (the moderation tool asks as player 0).
    if (caller.moderator.empty() && *playerId != caller.player->id)
        return Refuse(response, 403, "not_your_player", "You can only ask as yourself.");
    std::optional<StoredCourse> course = _store.course(*courseId, *playerId);
    if (!course)
        return Refuse(response, 404, "course_not_found",
                      "This course could not be found. It may have been deleted.");
    // The cap bounds how much memory a stored stream can take when inflated. A failure is thrown
    // as an SqlError so that the route wrapper answers with a 503 and not with a partial course.
    std::optional<std::string> stream = ZlibInflate(course->stream, CourseLimits::MAX_STREAM_BYTES);
    if (!stream) throw SqlError(SqlError::Kind::OTHER, "a stored course stream is damaged");
    std::string data = Base64Encode(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stream->data()), stream->size()));
    JsonWriter w;
    w.Open();
    WriteSummary(w, course->summary, *playerId, data);
    response.body = w.Close().Take();
    if (request.Header("Accept-Encoding").find("gzip") != std::string::npos) {
        response.body = GzipCompress(response.body, 1);
        response.headers.push_back({"Content-Encoding", "gzip"});
    }
    // Sent with the plain answer too, because a cache must know that either form depends on the
    // request's Accept-Encoding.
    response.headers.push_back({"Vary", "Accept-Encoding"});
}

void CourseServer::GetCourses(const HttpRequest& request, HttpResponse& response) {
    Caller caller;
    if (!Identify(request, response, caller, false)) return;
    std::optional<int32_t> playerId = QueryInt(request, "playerId", 0);
    std::optional<int32_t> ownerId = QueryInt(request, "ownerId", 0);
    std::optional<int32_t> offset = QueryInt(request, "offset", 0);
    std::optional<int32_t> limit = QueryInt(request, "limit", 15);
    if (!playerId || !ownerId || !offset || !limit)
        return Refuse(response, 400, "bad_request",
                      "playerId, ownerId, offset and limit must be integers.");
    if (caller.moderator.empty() && *playerId != caller.player->id)
        return Refuse(response, 403, "not_your_player", "You can only ask as yourself.");
    // `limit` is where the page ends; one below `offset` is a row count.
    int64_t start = std::max<int32_t>(0, *offset);
    int64_t count = *limit > start ? int64_t{*limit} - start : *limit;
    count = std::clamp<int64_t>(count, 0, kMaxPage);

    ListQuery q;
    q.query = request.Query("query").value_or("");
    q.viewerId = *playerId;
    q.ownerId = caller.moderator.empty() ? caller.player->id : *ownerId;
    q.offset = static_cast<int>(start);
    q.count = start > kMaxOffset ? 0 : static_cast<int>(count);
    q.moderator = !caller.moderator.empty();
    q.verifiedOnly = _options.verifiedOnly;

    std::vector<CourseSummary> rows;
    bool isPublic = std::find(Store::QueryNames().begin(), Store::QueryNames().end(), q.query) !=
                    Store::QueryNames().end();
    if (isPublic && q.count > 0) {
        rows = _pages.Rows(q);
        std::vector<int32_t> ids;
        for (const CourseSummary& row : rows) ids.push_back(row.id);
        std::map<int32_t, RunFlags> runs = _store.runsOf(q.viewerId, ids);
        for (CourseSummary& row : rows) {
            auto run = runs.find(row.id);
            row.run = run != runs.end() ? run->second : RunFlags{};
        }
    } else {
        rows = _store.list(q);
    }
    JsonWriter w;
    w.Open().OpenArray("courses");
    for (const CourseSummary& row : rows) {
        w.ItemObject();
        WriteSummary(w, row, q.viewerId, "");
        w.Close();
    }
    response.body = w.CloseArray().Close().Take();
}

// These are the names GetCourses accepts as public, and so the ones whose pages it caches.
void CourseServer::GetQueries(const HttpRequest&, HttpResponse& response) {
    JsonWriter w;
    w.Open().OpenArray("queryTypes");
    for (const std::string& name : Store::QueryNames()) w.StringItem(name);
    response.body = w.CloseArray().Close().Take();
}

// Draining is tested first, so a server that is shutting down reports it without waiting on the
// database. The path needs no caller, but the early check's address limit still applies to it.
void CourseServer::GetHealth(const HttpRequest&, HttpResponse& response) {
    if (_draining) return Refuse(response, 503, "draining", "The server is shutting down.");
    if (!_store.ping())
        return Refuse(response, 503, "unavailable", "The server's database is not answering.");
    response.body = "{\"status\":\"ok\"}";
}

}  // namespace dg
