/*
 * Answers the game's course and player requests from maps in memory, so client tests can run
 * without the real server. The constructor registers the handlers and then starts listening. Each
 * request is recorded first, then offered to `intercept`, and reaches its handler only if that
 * declines. Handlers run on the server's threads while the test runs on its own, so handlers that
 * touch the maps, and the public helpers that do, take `mutex`. PlayerFor, Caller, Reports and
 * Summary expect it to be held already.
 */
#pragma once
// A small in-memory course server speaking the game's wire contract, on a
// free loopback port, for the client's tests. `intercept` lets a test make
// any request fail in a chosen way; `requests` records what arrived.
#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "online_client/local_http_server.h"

namespace dg::testing {

// `query` is the raw text after the question mark, without the mark itself, and stays empty when
// the target has none.
struct SeenRequest {
    std::string method, path, query, deviceId, authorization, body;
};

class LocalCourseServer {
  public:
    using json = nlohmann::json;
    // A deleted course stays in the map with its flag set, so deleting it again still succeeds and
    // its id is not handed out twice.
    struct Course {
        int id = 0, ownerId = 0;
        std::string name, data;
        bool deleted = false, unreportable = false;
    };
    // One entry per course and player: a later submission changes the same entry instead of adding
    // another.
    struct Run {
        bool like = false, dislike = false, report = false, cleared = false;
    };

    // Return true when the request was answered here.
    std::function<bool(const httplib::Request&, httplib::Response&)> intercept;
    std::string moderatorToken = "moderator-secret";

    LocalCourseServer() {
        auto& s = http.server;
        // Recording comes before `intercept`, so a request that a test makes fail is still
        // counted. Returning Handled ends the request there and no handler below sees it.
        s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            if (intercept && intercept(req, res)) return httplib::Server::HandlerResponse::Handled;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        s.Get("/queries", [](const httplib::Request&, httplib::Response& res) {
            Json(res, {{"queryTypes", {"Newest", "Popular"}}});
        });
        s.Get("/players", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            std::string device = req.get_header_value("X-Device-Id");
            if (device.empty()) return Refuse(res, 401, "no_device", "No device id");
            // An unseen device becomes a new player here, and reading its username creates an
            // empty one.
            int id = PlayerFor(device);
            Json(res, {{"id", id}, {"deviceId", device}, {"username", usernames[id]}});
        });
        s.Post("/players/username", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            json body = json::parse(req.body, nullptr, false);
            int id = Caller(req);
            if (body.value("playerId", -1) != id) return Refuse(res, 403, "forbidden", "Not you");
            usernames[id] = body.value("username", "");
            res.set_content("", "application/json");
        });
        s.Post("/courses", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            json body = json::parse(req.body, nullptr, false);
            int owner = Caller(req);
            // The discarded check must come first: parsing runs with exceptions off, and value()
            // throws on anything that is not an object.
            if (body.is_discarded() || body.value("ownerId", -1) != owner)
                return Refuse(res, 403, "forbidden", "Not you");
            int id = body.value("id", -1);
            // Both -1 and an id nobody knows make a new course under the server's own next id. The
            // limit is checked only on this path, so a player with 15 courses can still save over
            // one of them.
            if (id < 0 || !courses.count(id)) {
                int live = 0;
                for (auto& [cid, c] : courses)
                    if (c.ownerId == owner && !c.deleted) ++live;
                // Only undeleted courses count: with 14 live and 3 deleted the next one is
                // accepted, and the one after that gets the 409.
                if (live >= 15)
                    return Refuse(res, 409, "course_limit", "You already have 15 courses");
                id = nextCourse++;
            } else if (courses[id].ownerId != owner) {
                return Refuse(res, 403, "forbidden", "Not your course");
            }
            // The whole entry is replaced, so `deleted` and `unreportable` go back to false.
            courses[id] = Course{id, owner, body.value("name", ""), body.value("data", "")};
            res.set_content("{}", "application/json");
        });
        s.Post("/courses/run", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            json b = json::parse(req.body, nullptr, false);
            int player = Caller(req);
            if (b.value("playerId", -1) != player) return Refuse(res, 403, "forbidden", "Not you");
            Run& run = runs[{b.value("courseId", 0), player}];
            run.like = b.value("like", false);
            run.dislike = b.value("dislike", false);
            run.report = b.value("report", false);
            // A clear is never taken back, while the other flags follow the latest submission. A
            // liked clear followed by a plain report leaves like false, report true and cleared
            // true.
            run.cleared = run.cleared || b.value("cleared", false);
            res.set_content("{}", "application/json");
        });
        s.Post("/course/delete", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            json b = json::parse(req.body, nullptr, false);
            auto it = courses.find(b.value("courseId", 0));
            // An unknown id skips the ownership check and gets the same success answer as a real
            // deletion.
            if (it != courses.end()) {
                if (it->second.ownerId != Caller(req) && !Moderator(req))
                    return Refuse(res, 403, "forbidden", "Not your course");
                it->second.deleted = true;
            }
            res.set_content("{}", "application/json");
        });
        s.Post("/player/delete", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!Moderator(req)) return Refuse(res, 403, "forbidden", "Moderators only");
            json b = json::parse(req.body, nullptr, false);
            // Only the player's courses are marked; the device, the username and the runs stay in
            // their maps.
            for (auto& [id, c] : courses)
                if (c.ownerId == b.value("playerId", 0)) c.deleted = true;
            res.set_content("{}", "application/json");
        });
        s.Post("/course/unreportable", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!Moderator(req)) return Refuse(res, 403, "forbidden", "Moderators only");
            json b = json::parse(req.body, nullptr, false);
            int id = b.value("courseId", 0);
            // The count check keeps the index operator from adding a blank course for an unknown
            // id.
            if (courses.count(id)) courses[id].unreportable = true;
            // Reports made so far are cleared as well, so the course's report count drops to zero.
            for (auto& [key, run] : runs)
                if (key.first == id) run.report = false;
            res.set_content("{}", "application/json");
        });
        s.Get("/course", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            // A missing or unreadable number becomes 0, which matches no course or player created
            // here, since both kinds of id start at 1.
            int id = std::atoi(req.get_param_value("courseId").c_str());
            int player = std::atoi(req.get_param_value("playerId").c_str());
            auto it = courses.find(id);
            if (it == courses.end() || it->second.deleted)
                return Refuse(res, 404, "not_found", "That course is gone");
            Json(res, Summary(it->second, player, true));
        });
        s.Get("/courses", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            std::string query = req.get_param_value("query");
            int player = std::atoi(req.get_param_value("playerId").c_str());
            int offset = std::atoi(req.get_param_value("offset").c_str());
            int limit = std::atoi(req.get_param_value("limit").c_str());
            // A limit above the offset is read as the end of the page, otherwise as its size, with
            // at most 50 rows either way. Offset 15 with limit 30 gives 15 rows, and so does
            // offset 15 with limit 15; offset 15 with limit 20 gives 5.
            int count = limit > offset ? std::min(limit - offset, 50) : std::min(limit, 50);
            std::vector<const Course*> rows;
            // Ids only grow, so walking the map backwards lists the newest course first. Saving
            // over a course keeps its id and therefore its place.
            for (auto it = courses.rbegin(); it != courses.rend(); ++it) {
                const Course& c = it->second;
                if (c.deleted) continue;
                if (query == "Yours" && c.ownerId != player) continue;
                if (query == "Reported" &&
                    (!Moderator(req) || c.unreportable || Reports(c.id) == 0))
                    continue;
                // An unknown query gives an empty list, not an error. Newest and Popular pass the
                // same rows in the same order.
                if (query != "Yours" && query != "Reported" && query != "Newest" &&
                    query != "Popular")
                    continue;
                rows.push_back(&c);
            }
            json list = json::array();
            // An offset past the last row leaves the list empty. Rows go out without course data;
            // a client gets that from /course.
            for (int i = offset; i < offset + count && i < static_cast<int>(rows.size()); ++i)
                list.push_back(Summary(*rows[i], player, false));
            Json(res, {{"courses", list}});
        });
        // Start returns once the server is listening, so the port in url() is valid as soon as the
        // constructor ends.
        http.Start();
    }

    std::string url() const { return http.url(); }
    void Stop() { http.Stop(); }

    // Adds a course directly; returns its id.
    int AddCourse(int ownerId, const std::string& name, const std::string& data = "") {
        // Neither the 15 course limit nor the owner is checked here, so a test can set up states
        // that the endpoint would refuse.
        std::lock_guard<std::mutex> lock(mutex);
        int id = nextCourse++;
        courses[id] = Course{id, ownerId, name, data};
        return id;
    }
    int AddPlayer(const std::string& device, const std::string& username = "") {
        std::lock_guard<std::mutex> lock(mutex);
        // A known device keeps its id, but its username is overwritten, even by the empty default.
        int id = PlayerFor(device);
        usernames[id] = username;
        return id;
    }
    void ClearRequests() {
        std::lock_guard<std::mutex> lock(mutex);
        requests.clear();
    }
    // The copy lets a test walk the requests while the server goes on recording new ones.
    std::vector<SeenRequest> Requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    int CountRequests(const std::string& path) {
        int n = 0;
        // The lock is taken inside Requests(); holding it here as well would lock a non-recursive
        // mutex twice.
        for (const SeenRequest& r : Requests()) n += r.path == path;
        return n;
    }
    Run RunOf(int courseId, int playerId) {
        std::lock_guard<std::mutex> lock(mutex);
        // A pair without a submission gives a run with all flags false.
        return runs[{courseId, playerId}];
    }
    Course CourseById(int id) {
        std::lock_guard<std::mutex> lock(mutex);
        return courses[id];
    }
    std::string Username(int id) {
        std::lock_guard<std::mutex> lock(mutex);
        return usernames[id];
    }

    // Guards the maps, the request list and the id counter below.
    std::mutex mutex;
    std::map<std::string, int> players;
    std::map<int, std::string> usernames;
    std::map<int, Course> courses;
    std::map<std::pair<int, int>, Run> runs;
    std::vector<SeenRequest> requests;
    int nextCourse = 1;

  private:
    static void Json(httplib::Response& res, const json& body) {
        res.set_content(body.dump(), "application/json; charset=utf-8");
    }
    static void Refuse(httplib::Response& res, int status, const char* code, const char* message) {
        res.status = status;
        Json(res, {{"error", code}, {"message", message}});
    }
    void Record(const httplib::Request& req) {
        // The lock is released when this method returns, before `intercept` runs, so an
        // interceptor may call the public helpers itself.
        std::lock_guard<std::mutex> lock(mutex);
        std::string query;
        auto at = req.target.find('?');
        if (at != std::string::npos) query = req.target.substr(at + 1);
        // Pre-routing sees no body yet.
        requests.push_back({req.method, req.path, query, req.get_header_value("X-Device-Id"),
                            req.get_header_value("Authorization"), req.body});
    }
    int PlayerFor(const std::string& device) {
        auto it = players.find(device);
        if (it != players.end()) return it->second;
        // Players are not removed by any handler, so size plus one is always unused: the first
        // device gets 1, the second 2.
        int id = static_cast<int>(players.size()) + 1;
        players[device] = id;
        return id;
    }
    int Caller(const httplib::Request& req) {
        // An unseen device is registered on the way, so a client need not ask /players before its
        // first other call.
        return PlayerFor(req.get_header_value("X-Device-Id"));
    }
    bool Moderator(const httplib::Request& req) {
        return req.get_header_value("Authorization") == "Bearer " + moderatorToken;
    }
    int Reports(int courseId) {
        int n = 0;
        for (auto& [key, run] : runs) n += key.first == courseId && run.report;
        return n;
    }
    // Builds the answer for one viewer: `run` holds that player's own flags, while the counts
    // cover all runs on the course. Without `withData` the data field is still present, but empty.
    json Summary(const Course& c, int player, bool withData) {
        Run run = runs[{c.id, player}];
        int runCount = 0, likes = 0, dislikes = 0, cleared = 0;
        for (auto& [key, r] : runs) {
            if (key.first != c.id) continue;
            ++runCount;
            likes += r.like;
            dislikes += r.dislike;
            cleared += r.cleared;
        }
        return {
            {"course",
             {{"id", c.id},
              {"name", c.name},
              {"data", withData ? c.data : ""},
              {"ownerId", c.ownerId}}},
            {"owner", {{"id", c.ownerId}, {"deviceId", ""}, {"username", usernames[c.ownerId]}}},
            {"run",
             {{"courseId", c.id},
              {"playerId", player},
              {"like", run.like},
              {"dislike", run.dislike},
              {"report", run.report},
              {"cleared", run.cleared}}},
            {"runCount", runCount},
            {"likeCount", likes},
            {"dislikeCount", dislikes},
            {"reportCount", Reports(c.id)},
            {"clearedCount", cleared}};
    }

    // Declared last so that it is destroyed first: its destructor joins the listening thread while
    // the maps and the mutex still exist.
    LocalHttpServer http;
};

}  // namespace dg::testing
