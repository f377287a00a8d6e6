#pragma once
// The course server's endpoints over a Store: identity, moderators, checks
// on every request, and the exact JSON the game reads.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "course/course_model.h"
#include "platform/server/http_server.h"
#include "server/moderators.h"
#include "server/page_cache.h"
#include "server/rate_limit.h"
#include "server/run_verifier.h"
#include "server/store.h"
#include "server/web_site.h"

namespace dg {

struct CourseServerOptions {
    Moderators moderators;
    bool rateLimits = true;
    size_t maxCourseBody = 1024 * 1024;
    size_t maxBody = 4 * 1024;
    // A clear may carry its winning run: a run file of the longest replay,
    // in base64, fits with room to spare.
    size_t maxRunBody = 512 * 1024;
    // Replays the author's run sent with an upload (null: uploads are
    // never verified).
    RunVerifier* verifier = nullptr;
    // Public lists show only courses whose run won; their owner sees the
    // rest in "Yours".
    bool verifiedOnly = true;
    // Addresses of the proxies in front: only their X-Forwarded-For is
    // believed, and then its last entry (the address the proxy saw).
    std::vector<std::string> trustedProxies;
    // The web pages and the files they use (none: the server has no pages).
    std::optional<WebFiles> web;
    // The site's own address for the pages' preview tags ("https://host").
    std::string publicUrl;
};

class CourseServer {
  public:
    CourseServer(Store& store, CourseServerOptions options);
    ~CourseServer();
    // Routes every endpoint of `http` here.
    void Install(HttpServer& http);
    // From now on /healthz answers 503, so the proxy stops sending.
    void StartDraining() { _draining = true; }

    // "dev:" and the first 8 hex digits of a device's hash: all the logs
    // ever show of a device.
    static std::string LogName(const std::string& deviceHash);
    // The client's address, for the per-address limits.
    std::string ClientAddress(const HttpRequest& request) const;

  private:
    struct Caller {
        std::optional<PlayerRow> player;
        std::string deviceHash;
        std::string moderator;
    };
    bool EarlyCheck(const HttpRequest& request, HttpResponse& response, bool beforeContinue);
    // Who sent the request; false with `response` set to the refusal.
    bool Identify(const HttpRequest& request, HttpResponse& response, Caller& caller,
                  bool needPlayer);
    void RefuseBanned(HttpResponse& response, const Caller& caller);
    std::optional<PlayerRow> CachedPlayer(const std::string& hash);
    void Forget(int32_t playerId);

    void GetPlayers(const HttpRequest&, HttpResponse&);
    void PostUsername(const HttpRequest&, HttpResponse&);
    void PostCourse(const HttpRequest&, HttpResponse&);
    void PostRun(const HttpRequest&, HttpResponse&);
    void PostDeleteCourse(const HttpRequest&, HttpResponse&);
    void PostDeletePlayer(const HttpRequest&, HttpResponse&);
    void PostUnreportable(const HttpRequest&, HttpResponse&);
    void GetCourse(const HttpRequest&, HttpResponse&);
    void GetCourses(const HttpRequest&, HttpResponse&);
    void GetQueries(const HttpRequest&, HttpResponse&);
    void GetHealth(const HttpRequest&, HttpResponse&);
    void GetLeaderboard(const HttpRequest&, HttpResponse&);
    void GetLeaderboardRun(const HttpRequest&, HttpResponse&);
    // Replays a clear's run and keeps its time; the answer's body, always
    // sent with 200 so that clients that read no leaderboard keep working.
    std::string CheckBestRun(int32_t courseId, int32_t playerId, const std::string& runBase64);

    Store& _store;
    CourseServerOptions _options;
    std::atomic<bool> _draining{false};
    RateLimiter _perAddress{50, 100}, _perPlayer{20, 40}, _uploads{30.0 / 3600, 30},
        _newPlayers{20.0 / 3600, 20};

    struct CachedIdentity {
        PlayerRow player;
        std::chrono::steady_clock::time_point until;
    };
    std::mutex _cacheMutex;
    std::unordered_map<std::string, CachedIdentity> _identities;

    // Public pages for a second: the viewer's runs are added fresh.
    PageCache _pages{_store};
    std::unique_ptr<WebSite> _web;
};

}  // namespace dg
