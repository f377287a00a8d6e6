// The server's web pages through the real binary: what the public sees of a
// course and what it does not, the 404 page, escaping, the security headers
// and methods, pictures and their limits, and the web folder's files.
#include <sqlite3.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "course/course_model.h"
#include "course/entities.h"
#include "course/share_code.h"
#include "course/stream_text.h"
#include "platform/server/crypto.h"
#include "server_process.h"

namespace dg::testing {
namespace {

// The moderators file holds just the SHA-256 of this, while the requests send the token itself.
const char* kToken = "moderator-secret-token-3";

// Each variant puts its one ground tile in another cell, so the courses differ: variant 1 uses
// (11, 20) and variant 61 uses (11, 21).
std::string CourseData(int variant) {
    CourseModel course = CourseModel::CreateEmpty();
    (*course.groundLayer->ids)(10 + variant % 60, 20 + variant / 60) = Entities::NORMAL_GROUND;
    return ObjectToString(course);
}

class WebPages : public ::testing::Test {
  protected:
    // CourseData reads Entities::NORMAL_GROUND, so the entities are set up before any test builds
    // a course.
    static void SetUpTestSuite() { Entities::Initialize(); }
    void SetUp() override {
        // The built web folder, with a screenshot added as the packaging does.
        namespace fs = std::filesystem;
        // The tests add files and a link to the web folder, so they work on a copy and leave the
        // build's own folder as it is.
        fs::copy(std::string(DRIFTGRID_BINARY_DIR) + "/web", dir.File("web"),
                 fs::copy_options::recursive);
        fs::create_directories(dir.File("web/screenshots"));
        // The hex escape ends at P, which is no hex digit, so the file starts with the byte 0x89
        // and then "PNG". The temporary stream closes at the end of the statement, so the file is
        // complete before the server starts.
        std::ofstream(dir.File("web/screenshots/main-menu.png")) << "\x89PNG shot";
        // Lies beside the web folder, not in it. The path and link tests try to reach it, and its
        // text shows up in a body if they succeed.
        std::ofstream(dir.File("secret.png")) << "not for the web";
        // One moderator per line: a name, a space and the hex hash of the token.
        std::ofstream(dir.File("moderators")) << "mod " << ToHex(Sha256(kToken)) << "\n";
        server = std::make_unique<ServerProcess>(
            dir, dir.File("courses.db"),
            std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0", "--moderators",
                                     dir.File("moderators"), "--web", dir.File("web")});
        // Without a port the server did not come up, and its error output is printed as the
        // reason.
        ASSERT_GT(server->port, 0) << ReadWholeFile(server->errFile);
    }
    // A new course of device `device` (made a player first); its share code.
    std::string Upload(int device, int variant, const std::string& name = "Loop") {
        std::string id = "web-device-" + std::to_string(1000 + device);
        auto player = nlohmann::json::parse(server->Get("/players?deviceId=" + id).body);
        nlohmann::json body = {
            {"id", -1}, {"name", name}, {"data", CourseData(variant)}, {"ownerId", player["id"]}};
        EXPECT_EQ(server->Post("/courses", body.dump(), {"X-Device-Id: " + id}).status, 200);
        // Holds only while each call creates exactly one course in a database that started empty.
        // A replacement has to be posted directly, as the picture test does, or the count would
        // run ahead of the ids.
        return ShareCode::Encode(++uploaded);  // ids count up from 1
    }
    static std::string Auth(const std::string& token = kToken) {
        return "Authorization: Bearer " + token;
    }
    // What an older server or an operator could have stored: the database as it is.
    void Sql(const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.File("courses.db").c_str(), &db), SQLITE_OK);
        // The server has the same file open. Waiting up to five seconds for its lock keeps a write
        // from failing at once with a busy error.
        sqlite3_busy_timeout(db, 5000);
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Upload sends no run, so its courses start unverified and the public pages do not show them.
    // This sets the flag directly in place of a winning run.
    void Verify(const std::string& code) {
        Sql("UPDATE courses SET verified = 1 WHERE id = " +
            std::to_string(*ShareCode::Decode(code)));
    }
    // Every web answer carries these, whatever its status.
    static void ExpectSecured(const HttpReply& r, const std::string& what) {
        SCOPED_TRACE(what);
        // at() throws when a header is missing, so an absent policy fails the test and is not
        // taken for an empty one.
        EXPECT_NE(r.headers.at("content-security-policy").find("frame-ancestors 'none'"),
                  std::string::npos);
        EXPECT_EQ(r.headers.at("content-security-policy").find("unsafe-inline"), std::string::npos);
        EXPECT_EQ(r.headers.at("x-content-type-options"), "nosniff");
        // Only its presence is checked here; the moderation test also checks the value.
        EXPECT_TRUE(r.headers.count("referrer-policy"));
        EXPECT_EQ(r.headers.count("set-cookie"), 0u);
    }

    TempDir dir;
    std::unique_ptr<ServerProcess> server;
    int uploaded = 0;
};

TEST_F(WebPages, AVerifiedCourseHasItsPageWithPreviewTags) {
    std::string code = Upload(1, 1, "Sunny Loop");
    Verify(code);
    // Written as a raw request so that the test chooses the Host header, from which the page
    // builds the absolute addresses in its tags.
    auto withHost = [&](const std::string& host) {
        return SendRaw(server->port, "GET /c/" + code + " HTTP/1.1\r\nHost: " + host +
                                         "\r\nConnection: close\r\n\r\n");
    };
    HttpReply page = withHost("courses.example:8080");
    ASSERT_EQ(page.status, 200) << page.body;
    ExpectSecured(page, "course page");
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    // The image address repeats the Host sent above, port included. The play count is 0 because
    // nobody has played the new course.
    for (const std::string& part : std::vector<std::string>{
             "<title>Sunny Loop · Driftgrid</title>", "<h1 class=\"name\">Sunny Loop</h1>",
             "<meta property=\"og:title\" content=\"Sunny Loop\">",
             "<meta property=\"og:image\" content=\"http://courses.example:8080/c/" + code +
                 ".png\">",
             "<meta name=\"twitter:card\" content=\"summary_large_image\">",
             "href=\"driftgrid://course/" + code + "\"", "Verified", "0 plays"})
        EXPECT_NE(page.body.find(part), std::string::npos) << part;
    // A Host that is not a host name names no address in the tags.
    HttpReply odd = withHost("evil\"><script>");
    EXPECT_EQ(odd.body.find("evil"), std::string::npos);
    // Without a usable host the picture's address falls back to the bare path.
    EXPECT_NE(odd.body.find("content=\"/c/" + code + ".png\""), std::string::npos);
    // The code reads in any case, as the game reads it.
    std::string lower = code;
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(server->Get("/c/" + lower).status, 200);
}

TEST_F(WebPages, WhatIsNotPublicGetsTheNotFoundPage) {
    std::string unverified = Upload(1, 1), held = Upload(1, 2), deleted = Upload(1, 3);
    // These two are verified first, so that their state alone is what hides them. The third course
    // stays unverified and is hidden for that reason.
    Verify(held);
    Verify(deleted);
    Sql("UPDATE courses SET state = 1 WHERE id = " + std::to_string(*ShareCode::Decode(held)));
    Sql("UPDATE courses SET state = 2 WHERE id = " + std::to_string(*ShareCode::Decode(deleted)));
    // The first six are courses that exist but are not public. The others are codes and page
    // numbers that are malformed or out of range, and files that are missing or outside the
    // folder. secret.png does exist two levels above screenshots, so its 404 is a refusal and not
    // a missing file.
    const std::string paths[] = {
        "/c/" + unverified,
        "/c/" + unverified + ".png",
        "/c/" + held,
        "/c/" + held + ".png",
        "/c/" + deleted,
        "/c/" + deleted + ".png",
        "/c/" + ShareCode::Encode(999),  // a code no course has
        "/c/00015",                      // a check digit that does not match
        "/c/",
        "/c/%3Cscript%3E",
        "/c/0001-4",
        "/c/" + std::string(40, '0'),
        "/c/00014/extra",
        "/?list=best",
        "/?page=0",
        "/?page=85",
        "/?page=x1",
        "/static/nothing.css",
        "/static/../moderate.html",
        "/static/%2e%2e/moderate.html",
        "/screenshots/../../secret.png",
        "/screenshots/..%2F..%2Fsecret.png",
        "/screenshots/.hidden.png",
        "/screenshots/main-menu.PNG",
        "/favicon.ico",
    };
    for (const std::string& path : paths) {
        HttpReply r = server->Get(path);
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.headers["content-type"], "text/html; charset=utf-8") << path;
        // The same words for every path: the answer does not tell a held or deleted course from a
        // code that no course has.
        EXPECT_NE(r.body.find("No such course"), std::string::npos) << path;
        EXPECT_EQ(r.body.find("not for the web"), std::string::npos) << path;
        ExpectSecured(r, path);
    }
}

TEST_F(WebPages, NamesAreEscapedEverywhere) {
    std::string code = Upload(1, 1);
    Verify(code);
    // The doubled quote is SQL's escape for one quote, so the stored name ends in &' and must come
    // out as &amp;&#39; below.
    Sql("UPDATE courses SET name = '<script>alert(\"x\")</script>&''' WHERE id = 1");
    // Player 1 made the course, so the name appears as its author on both pages.
    Sql("UPDATE players SET username = '<img src=x onerror=alert(1)>' WHERE id = 1");
    for (const std::string& path : std::vector<std::string>{"/c/" + code, "/"}) {
        HttpReply r = server->Get(path);
        ASSERT_EQ(r.status, 200) << path;
        EXPECT_EQ(r.body.find("<script>alert"), std::string::npos) << path;
        EXPECT_EQ(r.body.find("<img src=x"), std::string::npos) << path;
        // The escaped form is required as well as the raw one forbidden, since a page that simply
        // dropped the name would pass the checks above.
        EXPECT_NE(r.body.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;&#39;"),
                  std::string::npos)
            << path;
        EXPECT_NE(r.body.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos) << path;
    }
}

TEST_F(WebPages, PagesAnswerGetAlone) {
    std::string code = Upload(1, 1);
    Verify(code);
    for (const std::string& path : std::vector<std::string>{
             "/", "/c/" + code, "/c/" + code + ".png", "/moderate", "/static/site.css"}) {
        // GET has to work first, so that the 405 answers below are about the method and not about
        // a missing page.
        EXPECT_EQ(server->Get(path).status, 200) << path;
        // HEAD and OPTIONS are refused as well, and the Allow header names GET alone.
        for (const char* method : {"POST", "PUT", "DELETE", "HEAD", "OPTIONS", "PATCH"}) {
            HttpReply r = Request(server->port, method, path);
            EXPECT_EQ(r.status, 405) << method << " " << path;
            EXPECT_EQ(r.headers["allow"], "GET") << method << " " << path;
        }
    }
}

TEST_F(WebPages, TheModerationPageRunsOnlyItsOwnScript) {
    HttpReply page = server->Get("/moderate");
    ASSERT_EQ(page.status, 200);
    ExpectSecured(page, "moderate");
    const std::string policy = page.headers["content-security-policy"];
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
    // The semicolon belongs to the check: it proves that 'self' is the whole list. A further
    // source such as 'unsafe-eval' after it would break the match.
    EXPECT_NE(policy.find("script-src 'self';"), std::string::npos);
    EXPECT_NE(policy.find("connect-src 'self'"), std::string::npos);
    EXPECT_EQ(page.headers["referrer-policy"], "no-referrer");
    EXPECT_EQ(page.headers["x-frame-options"], "DENY");
    // No inline script, no inline handler: the policy would refuse them anyway.
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
    EXPECT_EQ(page.body.find("onclick"), std::string::npos);
    EXPECT_NE(page.body.find("<script src=\"/static/moderate.js\" defer></script>"),
              std::string::npos);
    HttpReply script = server->Get("/static/moderate.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.headers["content-type"], "text/javascript; charset=utf-8");
    // sessionStorage ends with the browser tab, while localStorage would outlast it. The script
    // may use the first and must not mention the second.
    EXPECT_NE(script.body.find("sessionStorage"), std::string::npos);
    EXPECT_EQ(script.body.find("innerHTML"), std::string::npos);
    EXPECT_EQ(script.body.find("localStorage"), std::string::npos);
    // The page's calls are the JSON API's, with the token as a bearer.
    EXPECT_EQ(
        server->Get("/courses?query=Reported&playerId=0&ownerId=0&offset=0&limit=50", {Auth()})
            .body,
        R"({"courses":[]})");
    // A wrong token gets 403 and not an empty list, so the empty list above shows that the right
    // token was accepted.
    EXPECT_EQ(
        server
            ->Get("/courses?query=Reported&playerId=0&ownerId=0&offset=0&limit=50", {Auth("wrong")})
            .status,
        403);
}

TEST_F(WebPages, PicturesAreCardsKeptUntilTheCourseChanges) {
    std::string code = Upload(1, 1);
    Verify(code);
    HttpReply first = server->Get("/c/" + code + ".png");
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.headers["content-type"], "image/png");
    // A PNG has an 8-byte signature, then the header chunk's length and type, 4 bytes each. Width
    // follows at byte 16 and height at 20, so 24 bytes are needed to read both.
    ASSERT_GT(first.body.size(), 24u);
    EXPECT_EQ(first.body.substr(1, 3), "PNG");
    // Reads four bytes, highest first. 1200 is stored as 00 00 04 B0, and 4 * 256 + 176 gives it
    // back. The step through uint8_t is needed where char is signed: B0 would otherwise be
    // negative and fill the upper bits with ones.
    auto be32 = [&](size_t at) {
        auto b = [&](size_t i) {
            return static_cast<uint32_t>(static_cast<uint8_t>(first.body[i]));
        };
        return b(at) << 24 | b(at + 1) << 16 | b(at + 2) << 8 | b(at + 3);
    };
    EXPECT_EQ(be32(16), 1200u);
    EXPECT_EQ(be32(20), 630u);
    ExpectSecured(first, "picture");
    const std::string etag = first.headers["etag"];
    ASSERT_FALSE(etag.empty());
    // The client already holds this version, so the server answers 304 instead of sending the
    // picture again.
    EXPECT_EQ(server->Get("/c/" + code + ".png", {"If-None-Match: " + etag}).status, 304);
    EXPECT_EQ(server->Get("/c/" + code + ".png").body, first.body);

    // The owner replaces the course: a new picture, under a new tag.
    nlohmann::json body = {{"id", 1}, {"name", "Loop"}, {"data", CourseData(30)}, {"ownerId", 1}};
    // Id 1 instead of -1 replaces the course, and the device is the one that uploaded it.
    ASSERT_EQ(server->Post("/courses", body.dump(), {"X-Device-Id: web-device-1001"}).status, 200);
    // The new bytes also came without a run, so the flag is set again before the picture is asked
    // for as the public.
    Verify(code);
    HttpReply replaced = server->Get("/c/" + code + ".png", {"If-None-Match: " + etag});
    // The old tag no longer matches, so the full picture is sent and not a 304.
    EXPECT_EQ(replaced.status, 200);
    EXPECT_NE(replaced.headers["etag"], etag);
    EXPECT_NE(replaced.body, first.body);
}

TEST_F(WebPages, ModeratorsSeeThePicturesOfHeldCourses) {
    std::string code = Upload(1, 1);
    // The course is held and was never verified either; a moderator sees its picture all the same.
    Sql("UPDATE courses SET state = 1 WHERE id = 1");
    EXPECT_EQ(server->Get("/c/" + code + ".png").status, 404);
    // A wrong token is refused as such with 403, while a request with no token gets the public's
    // 404.
    EXPECT_EQ(server->Get("/c/" + code + ".png", {Auth("not-the-token")}).status, 403);
    HttpReply seen = server->Get("/c/" + code + ".png", {Auth()});
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.headers["content-type"], "image/png");
    // ...but not the page: that is for the public.
    EXPECT_EQ(server->Get("/c/" + code, {Auth()}).status, 404);
}

TEST_F(WebPages, OneClientCannotKeepTheServerDrawing) {
    // Two players' worth of courses, each asked for once: every picture is new.
    std::vector<std::string> codes;
    // i / 14 is 0 for the first fourteen courses and 1 for the rest, so two devices upload 14
    // each. i is also the variant, which makes the 28 pictures differ.
    for (int i = 0; i < 28; ++i) {
        codes.push_back(Upload(1 + i / 14, i));
        Verify(codes.back());
    }
    // The same database, served with the per-address limits on.
    server.reset();
    // The old server is ended first, since the assignment alone would start the new process before
    // destroying the old one, with both on the same database. Leaving out the rate-limits option
    // is what turns the limits on.
    server = std::make_unique<ServerProcess>(
        dir, dir.File("courses.db"),
        std::vector<std::string>{"--drain-seconds", "0", "--web", dir.File("web")}, "limited");
    ASSERT_GT(server->port, 0) << ReadWholeFile(server->errFile);
    int drawn = 0, refused = 0;
    for (const std::string& code : codes) {
        HttpReply r = server->Get("/c/" + code + ".png");
        if (r.status == 200) ++drawn;
        // A refusal must tell the client when to come back.
        if (r.status == 429) {
            ++refused;
            EXPECT_FALSE(r.headers["retry-after"].empty());
        }
    }
    // Bounds instead of exact counts: of 28 requests at least 20 must be drawn and at least one
    // refused, so the number that gets through may vary a little.
    EXPECT_GE(drawn, 20);
    EXPECT_GE(refused, 1);
    // Pictures already drawn are no new work: they are served still.
    EXPECT_EQ(server->Get("/c/" + codes.front() + ".png").status, 200);
}

TEST_F(WebPages, TheGalleryPagesNewestAndPopular) {
    std::vector<std::string> codes;
    for (int i = 0; i < 14; ++i) {
        // The first ten courses belong to device 1 and the last four to device 2.
        codes.push_back(Upload(1 + i / 10, i, "Course " + std::to_string(i)));
        Verify(codes.back());
    }
    Upload(3, 20, "Unverified");
    HttpReply first = server->Get("/");
    ASSERT_EQ(first.status, 200);
    ExpectSecured(first, "gallery");
    EXPECT_NE(first.body.find("/c/" + codes[13] + ".png"), std::string::npos);
    EXPECT_EQ(first.body.find("Unverified"), std::string::npos);
    // The closing quote limits the match to the link to the page; the picture's address goes on
    // with .png.
    EXPECT_EQ(first.body.find("/c/" + codes[1] + "\""), std::string::npos);  // on page 2
    // Inside an attribute the ampersand is written as &amp;, and a browser follows it as the
    // address requested next.
    EXPECT_NE(first.body.find("href=\"/?list=newest&amp;page=2\""), std::string::npos);
    HttpReply second = server->Get("/?list=newest&page=2");
    EXPECT_NE(second.body.find("/c/" + codes[0] + "\""), std::string::npos);
    // The second page is the last, so it offers no next link.
    EXPECT_EQ(second.body.find("rel=\"next\""), std::string::npos);
    EXPECT_NE(server->Get("/?list=popular").body.find("aria-current=\"page\">Popular"),
              std::string::npos);
    // Page 3 is a valid number past the last course, so it gets an empty gallery, whereas page 0
    // or 85 gets the not-found page.
    EXPECT_NE(server->Get("/?list=newest&page=3").body.find("No courses here yet"),
              std::string::npos);
    // Today's course heads the first page of either list, and only the first.
    EXPECT_NE(first.body.find("Today's course"), std::string::npos);
    EXPECT_NE(server->Get("/?list=popular").body.find("Today's course"), std::string::npos);
    EXPECT_EQ(second.body.find("Today's course"), std::string::npos);
}

TEST_F(WebPages, ScreenshotsAndStaticFilesComeFromTheWebFolder) {
    HttpReply shot = server->Get("/screenshots/main-menu.png");
    EXPECT_EQ(shot.status, 200);
    EXPECT_EQ(shot.headers["content-type"], "image/png");
    EXPECT_EQ(shot.body, "\x89PNG shot");
    // Added while the server runs: found too.
    std::ofstream(dir.File("web/screenshots/editor_2.png")) << "second";
    EXPECT_EQ(server->Get("/screenshots/editor_2.png").body, "second");
    // A link out of the folder is not followed.
    std::filesystem::create_symlink(dir.File("secret.png"), dir.File("web/screenshots/link.png"));
    // The name is well formed and the target exists, so the 404 comes from its being a link.
    EXPECT_EQ(server->Get("/screenshots/link.png").status, 404);
    HttpReply css = server->Get("/static/site.css");
    EXPECT_EQ(css.status, 200);
    EXPECT_EQ(css.headers["content-type"], "text/css; charset=utf-8");
    // Static files carry tags as the pictures do, and a matching one saves sending the file again.
    EXPECT_EQ(server->Get("/static/site.css", {"If-None-Match: " + css.headers["etag"]}).status,
              304);
    EXPECT_EQ(server->Get("/static/fonts/DejaVuSans.ttf").headers["content-type"], "font/ttf");
    // Asked with brotli allowed, a page still goes out as it was written.
    HttpReply page = server->Get("/", {"Accept-Encoding: gzip, deflate, br"});
    // The client offers three encodings, yet no Content-Encoding may come back, so the body can be
    // searched as plain text.
    EXPECT_EQ(page.headers.count("content-encoding"), 0u);
    EXPECT_NE(page.body.find("<!doctype html>"), std::string::npos);
}

TEST_F(WebPages, APageTakesNoBody) {
    HttpReply r = SendRaw(server->port,
                          "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nConnection: close"
                          "\r\n\r\nhello");
    // The five bytes match the Content-Length, so the request is well formed. It is refused for
    // having a body at all, where a plain GET of the same path gets 200.
    EXPECT_EQ(r.status, 413);
}

}  // namespace
}  // namespace dg::testing
