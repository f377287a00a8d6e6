#pragma once
// The course server's web side: a public page and picture per course, the
// gallery, the moderation page and the files they need. They answer GET
// only, never set a cookie, and send a strict Content-Security-Policy.
#include <string>

#include "platform/server/http_server.h"
#include "server/moderators.h"
#include "server/page_cache.h"
#include "server/picture_cache.h"
#include "server/store.h"
#include "server/web_files.h"

namespace dg {

struct WebOptions {
    // "https://courses.example.org": the address the preview tags name. Empty:
    // the request's own Host, when it looks like a host name.
    std::string publicUrl;
    // Public pages show only courses whose author's run won, as the lists do.
    bool verifiedOnly = true;
    // Off (a load test, a seeding script): no per-address limit on new
    // pictures; the server's own limit on drawing stays.
    bool rateLimits = true;
    PictureCache::Limits pictures;
};

class WebSite {
  public:
    WebSite(Store& store, PageCache& pages, const Moderators& moderators, WebFiles files,
            WebOptions options);

    // Whether `path` is one of the web side's (the rest is the JSON API's).
    static bool Owns(const std::string& path);
    // Answers a request for one of them; `client` is the address the
    // limits count.
    void Answer(const HttpRequest& request, const std::string& client, HttpResponse& response);

    const PictureCache& pictures() const { return _pictures; }

  private:
    void CoursePage(const HttpRequest& request, const std::string& code, HttpResponse& response);
    void Picture(const HttpRequest& request, const std::string& code, const std::string& client,
                 HttpResponse& response);
    void Gallery(const HttpRequest& request, HttpResponse& response);
    void File(const HttpRequest& request, const WebFile* file, HttpResponse& response);
    std::string Origin(const HttpRequest& request) const;

    Store& _store;
    PageCache& _pages;
    const Moderators& _moderators;
    WebFiles _files;
    WebOptions _options;
    PictureCache _pictures;
};

}  // namespace dg
