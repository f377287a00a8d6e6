/*
 * Answers requests for the gallery, course pages, course pictures and files of the web folder.
 * Answer sets the security headers, refuses other methods and request bodies, then picks a handler
 * by path; a database error thrown by a handler becomes a 503 there. Course pages and pictures
 * look up the course's listing before showing anything, and a hidden course gets the same 404 as
 * one that does not exist. Pictures go through _pictures, which is handed a callback that draws
 * them, and gallery rows come from _pages.
 */
#include "server/web_site.h"

#include <algorithm>
#include <span>

#include "course/course_limits.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/share_code.h"
#include "platform/server/crypto.h"
#include "server/course_card.h"
#include "server/web_pages.h"

namespace dg {

namespace {

constexpr int kGalleryRows = 12;
// In whole numbers 1000 / 12 is 83, and 1 more makes 84. Page 84 starts at offset 83 * 12 = 996;
// page 85 would start at 1008, past the end.
constexpr int kLastGalleryPage = 1000 / kGalleryRows + 1;  // the lists end at offset 1000
constexpr size_t kMaxCodeLength = 16;

const char* const kHtml = "text/html; charset=utf-8";

// Nothing runs on the public pages; the moderation page runs its own file
// and talks to this server alone.
const char* const kPublicPolicy =
    "default-src 'none'; img-src 'self'; style-src 'self'; font-src 'self'; base-uri 'none'; "
    "form-action 'self'; frame-ancestors 'none'";
const char* const kModeratePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
    "font-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

// Appends without looking for an earlier header of that name, so setting one twice leaves both in
// the list.
void Header(HttpResponse& r, const char* name, std::string value) {
    r.headers.push_back({name, std::move(value)});
}

void Secure(HttpResponse& r, const char* policy) {
    Header(r, "Content-Security-Policy", policy);
    Header(r, "X-Content-Type-Options", "nosniff");
    Header(r, "X-Frame-Options", "DENY");
    // This compares pointers, not text: a caller must pass kModeratePolicy itself, or the
    // moderation page gets the looser referrer rule.
    Header(r, "Referrer-Policy", policy == kModeratePolicy ? "no-referrer" : "same-origin");
}

// Leaves the headers alone, so they can be added before or after this call.
void Html(HttpResponse& r, int status, std::string body, const char* logError = "") {
    r.status = status;
    r.body = std::move(body);
    r.contentType = kHtml;
    r.logError = logError;
}

void NotFound(HttpResponse& r) {
    Html(r, 404, NotFoundHtml(), "not_found");
}

void Limited(HttpResponse& r, int status, int wait) {
    Html(r, status,
         MessageHtml("Too many requests", "The server is busy drawing courses. Try again shortly."),
         status == 429 ? "rate_limited" : "busy");
    // A wait of 0 is raised to 1, so a client is not told to come back at once.
    Header(r, "Retry-After", std::to_string(std::max(1, wait)));
}

// A host name, an IPv4 address or a bracketed IPv6 one, with a port or not.
bool PlausibleHost(const std::string& host) {
    // The Host header is the client's own text and ends up in the page's links and tags, so
    // quotes, slashes, spaces and an overlong name are turned away.
    if (host.empty() || host.size() > 255) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

// The id of a share code in a path, or nothing for anything else.
std::optional<int32_t> CodeId(const std::string& code) {
    // Length and characters are checked before decoding, so Decode sees 1 to 16 ASCII letters and
    // digits and nothing else.
    if (code.empty() || code.size() > kMaxCodeLength) return std::nullopt;
    bool plain = std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
    if (!plain) return std::nullopt;
    return ShareCode::Decode(code);
}

PictureCache::Limits PictureLimits(const WebOptions& options) {
    PictureCache::Limits limits = options.pictures;
    // Switching rate limits off raises the two per-client allowances out of reach; the other
    // picture limits stay as configured.
    if (!options.rateLimits) limits.clientRendersPerSecond = limits.clientBurst = 1e9;
    return limits;
}

}  // namespace

// PictureLimits reads the member _options, because the parameter has been moved from by then.
// Members are initialised in the order the class declares them, so _options has to be declared
// before _pictures.
WebSite::WebSite(Store& store, PageCache& pages, const Moderators& moderators, WebFiles files,
                 WebOptions options)
    : _store(store),
      _pages(pages),
      _moderators(moderators),
      _files(std::move(files)),
      _options(std::move(options)),
      _pictures(PictureLimits(_options)) {}

// Keep this in step with the branches in Answer: a path missing here is not claimed for the site.
// Answer has no branch for /favicon.ico, so that one ends in the 404 page.
bool WebSite::Owns(const std::string& path) {
    return path == "/" || path == "/moderate" || path == "/favicon.ico" ||
           path.starts_with("/c/") || path.starts_with("/static/") ||
           path.starts_with("/screenshots/");
}

std::string WebSite::Origin(const HttpRequest& request) const {
    // A configured address wins over what the client claims. With neither usable the result is
    // empty, and the pages then name paths only.
    if (!_options.publicUrl.empty()) return _options.publicUrl;
    std::string host = request.Header("Host");
    return PlausibleHost(host) ? "http://" + host : std::string();
}

void WebSite::Answer(const HttpRequest& request, const std::string& client,
                     HttpResponse& response) {
    const std::string& path = request.path();
    bool moderate = path == "/moderate";
    // Set before the first return, so that refusals carry these headers too.
    Secure(response, moderate ? kModeratePolicy : kPublicPolicy);
    if (request.method() != "GET") {
        Html(response, 405, MessageHtml("Not allowed", "These pages can only be read."),
             "method_not_allowed");
        Header(response, "Allow", "GET");
        return;
    }
    // A page takes no body: 413 is the refusal that is sent before reading one.
    if (request.Chunked() || request.ContentLength().value_or(0) > 0) {
        Html(response, 413, MessageHtml("Not allowed", "These pages take no request body."),
             "too_large");
        return;
    }
    try {
        if (path == "/") return Gallery(request, response);
        if (moderate) return File(request, _files.ModeratePage(), response);
        // The numbers given to substr are the prefix lengths, 8, 13 and 3, so "/static/site.css"
        // looks up "site.css". Change them together with the prefixes.
        if (path.starts_with("/static/"))
            return File(request, _files.Static(path.substr(8)), response);
        if (path.starts_with("/screenshots/")) {
            // shot owns the file that the pointer below refers to, so it has to live until File
            // returns.
            std::optional<WebFile> shot = _files.Screenshot(path.substr(13));
            return File(request, shot ? &*shot : nullptr, response);
        }
        if (path.starts_with("/c/")) {
            std::string code = path.substr(3);
            // The ending decides: "/c/AB.png" asks for the picture of AB, "/c/AB" for its page.
            if (code.ends_with(".png"))
                return Picture(request, code.substr(0, code.size() - 4), client, response);
            return CoursePage(request, code, response);
        }
        NotFound(response);
    } catch (const SqlError&) {
        // A handler may have added headers before the error, and Header only appends. The list is
        // emptied so that they do not go out with the 503, and the security headers are then set
        // again.
        response.headers.clear();
        Secure(response, kPublicPolicy);
        Html(response, 503,
             MessageHtml("Back soon", "The course server cannot reach its database just now."),
             "unavailable");
        Header(response, "Retry-After", "5");
    }
}

void WebSite::File(const HttpRequest& request, const WebFile* file, HttpResponse& response) {
    if (!file) return NotFound(response);
    // Both headers are added before the comparison, so a 304 carries them too and the browser can
    // go on using its copy.
    Header(response, "ETag", file->etag);
    Header(response, "Cache-Control", "public, max-age=300");
    // The header must equal the tag exactly, quotes included; anything else gets the full body.
    if (request.Header("If-None-Match") == file->etag) {
        response.status = 304;
        response.contentType = file->contentType;
        return;
    }
    response.status = 200;
    response.body = file->body;
    response.contentType = file->contentType;
}

void WebSite::CoursePage(const HttpRequest& request, const std::string& code,
                         HttpResponse& response) {
    std::optional<int32_t> id = CodeId(code);
    // Without an id there is no course either, so the *id further down is reached only for a code
    // that decoded.
    std::optional<CourseListing> course = id ? _store.listing(*id) : std::nullopt;
    if (!course || !course->listed || (_options.verifiedOnly && !course->summary.verified))
        return NotFound(response);
    Html(response, 200,
         CoursePageHtml(course->summary, Origin(request), _store.leaderboard(*id, 0, 10).top));
}

void WebSite::Picture(const HttpRequest& request, const std::string& code,
                      const std::string& client, HttpResponse& response) {
    std::optional<int32_t> id = CodeId(code);
    // A moderator sees the pictures of held and unverified courses too.
    bool moderator = false;
    // No header means an ordinary visitor. A header with a bad token is refused outright, even for
    // a listed course, and not treated as a visit without one.
    if (std::string auth = request.Header("Authorization"); !auth.empty()) {
        moderator = auth.starts_with("Bearer ") && _moderators.Check(auth.substr(7));
        if (!moderator) {
            Html(response, 403, MessageHtml("Not allowed", "The moderator token is not valid."),
                 "moderator_token");
            return;
        }
    }
    std::optional<CourseListing> course = id ? _store.listing(*id) : std::nullopt;
    bool shown =
        course &&
        (moderator || (course->listed && (!_options.verifiedOnly || course->summary.verified)));
    if (!shown) return NotFound(response);
    // The tag comes from the stored course's hash, which the listing already holds, so a repeated
    // request is answered below without unpacking or drawing the course.
    std::string etag = "\"" + ToHex(course->sha256.substr(0, 8)) + "\"";
    Header(response, "ETag", etag);
    // A moderator may be looking at a held course, and that picture must not stay in a shared
    // cache where visitors could get it.
    Header(response, "Cache-Control", moderator ? "private, no-store" : "public, max-age=600");
    if (request.Header("If-None-Match") == etag) {
        response.status = 304;
        response.contentType = "image/png";
        return;
    }
    // The cache gets the hash along with the id, and the drawing as a callback. Steps in it that
    // fail return an empty string in place of a picture.
    PictureCache::Result picture = _pictures.Get(*id, course->sha256, client, [&]() -> std::string {
        std::optional<StoredCourse> stored = _store.course(*id, 0);
        if (!stored) return "";
        std::optional<std::string> stream =
            ZlibInflate(stored->stream, CourseLimits::MAX_STREAM_BYTES);
        if (!stream) return "";
        // The span only borrows the bytes, so stream must stay alive while they are read.
        StreamResult<CourseModel> model = ReadCourseStream(std::span<const uint8_t>(
            reinterpret_cast<const uint8_t*>(stream->data()), stream->size()));
        // The reason is tested by its first character, so an empty text means the course is valid.
        // model is tested first because its value exists only after a successful read.
        if (!model || *model.value->InvalidReason()) return "";
        // Validate and the drawing both dereference the entity catalog, so it must be initialised
        // before the first picture is asked for.
        model.value->Validate(*Entities::entities);
        return RenderCourseCard(*model.value, *Entities::entities);
    });
    switch (picture.outcome) {
        // Only this outcome reads picture.png; the two limited ones read retryAfter instead.
        case PictureCache::Outcome::OK:
            response.status = 200;
            response.body = *picture.png;
            response.contentType = "image/png";
            return;
        case PictureCache::Outcome::CLIENT_LIMITED:
            return Limited(response, 429, picture.retryAfter);
        case PictureCache::Outcome::BUSY:
            return Limited(response, 503, picture.retryAfter);
        case PictureCache::Outcome::FAILED:
            Html(response, 500, MessageHtml("No picture", "This course could not be drawn."),
                 "render_failed");
            return;
    }
}

void WebSite::Gallery(const HttpRequest& request, HttpResponse& response) {
    GalleryView view;
    view.list = request.Query("list").value_or("newest");
    std::optional<std::string> page = request.Query("page");
    long long number = 1;
    // At most three digits are let through, so stoll below can neither throw nor overflow. An
    // empty number and "+2" give 404, while "007" is page 7.
    if (page &&
        (page->empty() || page->size() > 3 ||
         !std::all_of(page->begin(), page->end(), [](char c) { return c >= '0' && c <= '9'; })))
        return NotFound(response);
    if (page) number = std::stoll(*page);
    // This is where the list name is pinned to the two fixed words, which GalleryHtml needs
    // because it writes the name into links unescaped. Page 0 and page 85 are refused here.
    if ((view.list != "newest" && view.list != "popular") || number < 1 ||
        number > kLastGalleryPage)
        return NotFound(response);
    view.page = static_cast<int>(number);
    ListQuery q;
    q.query = view.list == "newest" ? "Newest" : "Popular";
    // Page 3 starts at (3 - 1) * 12 = 24 and asks for 13 rows.
    q.offset = (view.page - 1) * kGalleryRows;
    q.count = kGalleryRows + 1;  // one more tells whether a next page exists
    q.verifiedOnly = _options.verifiedOnly;
    view.rows = _pages.Rows(q);
    // A 13th row means another page follows, and it is cut off before the rows are shown. On page
    // 84 this stays false even with 13 rows, since the next link would lead to a page refused
    // above.
    view.more = static_cast<int>(view.rows.size()) > kGalleryRows && view.page < kLastGalleryPage;
    if (view.more) view.rows.resize(kGalleryRows);
    // Looked up on the first page of either list. When there is no course for today, view.daily
    // stays empty and its section is left out.
    if (view.page == 1) {
        ListQuery daily;
        daily.query = Store::DAILY_QUERY;
        daily.count = 1;
        daily.verifiedOnly = _options.verifiedOnly;
        std::vector<CourseSummary> today = _pages.Rows(daily);
        if (!today.empty()) view.daily = today.front();
    }
    Html(response, 200, GalleryHtml(view, Origin(request)));
}

}  // namespace dg
