/*
 * Turns course data into complete HTML pages by joining strings, without reading the store or the
 * request. The public functions build the main part, and for courses and the gallery the preview
 * tags as well, and Page wraps these in the shared head, bar and footer. Text is escaped once,
 * where it enters the markup: Author returns plain text, while Stats, Meta and GalleryCard return
 * finished markup. Mixing up the two would either show escapes to the reader or let a name act as
 * markup.
 */
#include "server/web_pages.h"

#include "course/share_code.h"
#include "server/course_card.h"
#include "server/html.h"
#include "server/web_leaderboard.h"

namespace dg {

namespace {

// The title is plain text and is escaped here. What is in extra goes in as it is, so it must
// already be markup, such as the output of Meta.
std::string Head(const std::string& title, const std::string& extra) {
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" +
           HtmlEscape(title) +
           "</title>\n"
           "<link rel=\"stylesheet\" href=\"/static/site.css\">\n"
           "<link rel=\"icon\" href=\"/static/icon.svg\" type=\"image/svg+xml\">\n" +
           extra + "</head>\n";
}

std::string Bar() {
    return "<header class=\"bar\"><a class=\"brand\" href=\"/\">"
           "<img src=\"/static/icon.svg\" alt=\"\" width=\"36\" height=\"36\">Driftgrid</a>"
           "<span class=\"tagline\">courses made by players</span></header>\n";
}

// The main part is inserted untouched, so it has to close each element it opens, or the footer
// would end up inside it.
std::string Page(const std::string& title, const std::string& extra, const std::string& main) {
    return Head(title, extra) + "<body>\n" + Bar() + "<main>\n" + main +
           "</main>\n<footer>Driftgrid: steer a little car across grid courses.</footer>\n"
           "</body>\n</html>\n";
}

// Plain text, not markup: the page description joins it before Meta escapes the whole, and the
// other callers escape it themselves.
std::string Author(const CourseSummary& c) {
    return c.ownerName.empty() ? std::string("a player with no name yet") : c.ownerName;
}

// Only exactly 1 takes the singular, so 0 gives "0 plays" and 1 gives "1 play".
std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The counts as the game's rows show them: plays, clear rate, likes, dislikes.
std::string Stats(const CourseSummary& c) {
    const CourseCounts& n = c.counts;
    // The icon spans are empty and hidden from screen readers; the words beside the numbers carry
    // the meaning.
    return "<ul class=\"stats\">"
           "<li class=\"plays\"><span class=\"icon\" aria-hidden=\"true\"></span>" +
           Plural(n.runs, "play", "plays") + "</li><li class=\"clear\">" +
           HtmlEscape(ClearRateText(n.cleared, n.runs)) +
           "</li><li class=\"likes\"><span class=\"icon\" aria-hidden=\"true\"></span>" +
           Plural(n.likes, "like", "likes") +
           "</li><li class=\"dislikes\"><span class=\"icon\" aria-hidden=\"true\"></span>" +
           Plural(n.dislikes, "dislike", "dislikes") + "</li></ul>";
}

// Only the content is escaped. The attribute and the name go in raw, so they must be fixed strings
// from the code: "property" for the og: tags, "name" for the others.
std::string Meta(const char* attribute, const std::string& name, const std::string& content) {
    return std::string("<meta ") + attribute + "=\"" + name + "\" content=\"" +
           HtmlEscape(content) + "\">\n";
}

}  // namespace

std::string CoursePageHtml(const CourseSummary& c, const std::string& origin,
                           const std::vector<LeaderboardEntry>& top) {
    const std::string code = ShareCode::Encode(c.id);
    // With an empty origin the page is just "/c/" and the code. The picture has the same path plus
    // ".png", and that ending is what tells the two requests apart on the server.
    const std::string page = origin + "/c/" + code, picture = page + ".png";
    // Left unescaped because Meta does it; escaping the author here as well would turn "&" into
    // "&amp;amp;".
    const std::string description = "A Driftgrid course by " + Author(c) + ": " +
                                    Plural(c.counts.runs, "play", "plays") + ", " +
                                    ClearRateText(c.counts.cleared, c.counts.runs) + ".";
    const std::string alt = "The course " + c.name + " seen from above";
    // The canonical link does not go through Meta, so it escapes the page address itself. Title,
    // description and picture appear twice because some preview readers look for the og: names and
    // others for the twitter: ones.
    std::string tags =
        Meta("name", "description", description) + "<link rel=\"canonical\" href=\"" +
        HtmlEscape(page) + "\">\n" + Meta("property", "og:type", "website") +
        Meta("property", "og:site_name", "Driftgrid") + Meta("property", "og:title", c.name) +
        Meta("property", "og:description", description) + Meta("property", "og:url", page) +
        Meta("property", "og:image", picture) + Meta("property", "og:image:type", "image/png") +
        Meta("property", "og:image:width", std::to_string(kCardWidth)) +
        Meta("property", "og:image:height", std::to_string(kCardHeight)) +
        Meta("property", "og:image:alt", alt) +
        Meta("name", "twitter:card", "summary_large_image") +
        Meta("name", "twitter:title", c.name) + Meta("name", "twitter:description", description) +
        Meta("name", "twitter:image", picture) + Meta("name", "twitter:image:alt", alt);
    // The image's src is a path without the origin, so it loads from the host that served the page
    // even when the origin is empty or names another one. The code is inserted unescaped here and
    // below, which relies on Encode giving only characters that mean nothing in HTML.
    std::string main =
        "<article class=\"card course\">\n<img class=\"picture\" src=\"/c/" + code +
        ".png\" width=\"" + std::to_string(kCardWidth) + "\" height=\"" +
        std::to_string(kCardHeight) + "\" alt=\"" + HtmlEscape(alt) +
        "\">\n<div class=\"details\">\n<h1 class=\"name\">" + HtmlEscape(c.name) +
        "</h1>\n<p class=\"by\">by <span class=\"author\">" + HtmlEscape(Author(c)) +
        "</span></p>\n" + Stats(c) + "\n" +
        (c.verified ? "<p class=\"verified\">Verified: the server replayed its author's winning "
                      "run</p>\n"
                    : "<p class=\"unverified\">Not verified yet</p>\n") +
        "<p class=\"code\">Code <strong>" + code +
        "</strong></p>\n<a class=\"button play\" href=\"driftgrid://course/" + code +
        "\">Play in Driftgrid</a>\n<p class=\"hint\">The button opens the course in the game "
        "if it is installed. You can also type the code on the game's online screen.</p>\n"
        "</div>\n</article>\n" +
        LeaderboardHtml(top) + "<p class=\"back\"><a href=\"/\">More courses</a></p>\n";
    return Page(c.name + " · Driftgrid", tags, main);
}

namespace {

// One course as a card of the gallery: its picture, name, author and counts.
std::string GalleryCard(const CourseSummary& c) {
    const std::string code = ShareCode::Encode(c.id);
    // The alt text is empty because the name stands in the same link and would be read out twice.
    // Lazy loading puts off the pictures further down the page, each of which may have to be drawn
    // by the server.
    return "<li class=\"card\"><a href=\"/c/" + code + "\"><img src=\"/c/" + code +
           ".png\" width=\"" + std::to_string(kCardWidth) + "\" height=\"" +
           std::to_string(kCardHeight) + "\" loading=\"lazy\" alt=\"\"><span class=\"name\">" +
           HtmlEscape(c.name) + "</span></a><span class=\"by\">by " + HtmlEscape(Author(c)) +
           (c.verified ? "</span><span class=\"verified\">verified</span>" : "</span>") + Stats(c) +
           "</li>\n";
}

}  // namespace

std::string GalleryHtml(const GalleryView& view, const std::string& origin) {
    // The first page leaves the number out, so link("newest", 1) gives "/?list=newest" and
    // link("newest", 2) adds "&amp;page=2", already escaped for an href. The list name is not
    // escaped, so view.list must be one of the fixed names before it gets here.
    auto link = [&](const std::string& list, int page) {
        return "/?list=" + list + (page > 1 ? "&amp;page=" + std::to_string(page) : "");
    };
    // A tab leads to the first page of its list, whichever page is open now.
    auto tab = [&](const std::string& list, const char* label) {
        return "<a href=\"" + link(list, 1) + "\"" +
               (view.list == list ? " aria-current=\"page\"" : "") + ">" + label + "</a>";
    };
    std::string main = "<h1 class=\"title\">Player courses</h1>\n";
    // Drawn whenever it is set, without a look at the page number; leaving it out on later pages
    // is up to the caller.
    if (view.daily)
        main += "<section class=\"daily\"><h2>Today's course</h2>\n<ul class=\"gallery\">\n" +
                GalleryCard(*view.daily) + "</ul></section>\n";
    main +=
        "<nav class=\"tabs\">" + tab("newest", "Newest") + tab("popular", "Popular") + "</nav>\n";
    if (view.rows.empty()) {
        main += "<p class=\"card empty\">No courses here yet.</p>\n";
    } else {
        main += "<ul class=\"gallery\">\n";
        for (const CourseSummary& c : view.rows) main += GalleryCard(c);
        main += "</ul>\n";
    }
    main += "<nav class=\"pages\">";
    // The page number alone decides about the link back, but the link forward needs view.more,
    // because the rows here cannot tell whether others follow.
    if (view.page > 1)
        main += "<a rel=\"prev\" href=\"" + link(view.list, view.page - 1) + "\">Previous</a>";
    main += "<span>Page " + std::to_string(view.page) + "</span>";
    if (view.more)
        main += "<a rel=\"next\" href=\"" + link(view.list, view.page + 1) + "\">Next</a>";
    main += "</nav>\n";
    // Unlike a course's page, the gallery drops og:url altogether when the origin is empty.
    std::string tags = Meta("name", "description", "Courses made by Driftgrid players.") +
                       Meta("property", "og:title", "Driftgrid player courses") +
                       Meta("property", "og:type", "website") +
                       (origin.empty() ? "" : Meta("property", "og:url", origin + "/"));
    return Page("Driftgrid player courses", tags, main);
}

// Both arguments are plain text. The title is passed to Page unescaped and escaped separately for
// the heading, as it appears in two places.
std::string MessageHtml(const std::string& title, const std::string& message) {
    return Page(title + " · Driftgrid", "",
                "<section class=\"card message\"><h1>" + HtmlEscape(title) + "</h1><p>" +
                    HtmlEscape(message) +
                    "</p><p><a class=\"button\" href=\"/\">See the "
                    "courses</a></p></section>\n");
}

std::string NotFoundHtml() {
    return MessageHtml("No such course",
                       "This page is not here. The code may be mistyped, or the course was "
                       "taken down.");
}

}  // namespace dg
